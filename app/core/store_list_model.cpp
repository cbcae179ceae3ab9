/*
 * The untemplated half of the snapshot model: a flat list's row count, and one full model reset
 * each time a watched list swaps its snapshot.
 */
#include "core/store_list_model.h"

SnapshotListModel::SnapshotListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int SnapshotListModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so any valid parent gets 0.
    return parent.isValid() ? 0 : count();
}

void SnapshotListModel::watch(const SnapshotSignals &list)
{
    connect(&list, &SnapshotSignals::changed, this, [this] {
        // takeSnapshot runs between begin and end, so views never read the new rows before the
        // reset has started.
        beginResetModel();
        takeSnapshot();
        endResetModel();
    });
}
