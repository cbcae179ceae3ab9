#pragma once
// A read-only list model over a snapshot list, for the screens' views and delegates. It keeps
// the snapshot it shows, so the view never reads rows that changed under it, and resets once
// whenever the list is swapped: a load of 50,000 products is one reset, and a view with a
// delegate draws only the rows it shows.

#include "core/store_list.h"

#include <QAbstractListModel>
#include <functional>

// The part that needs no template: row count, reset on swap.
class SnapshotListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SnapshotListModel)

public:
    explicit SnapshotListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;

protected:
    // Keeps the list's new snapshot; called on every swap, inside a model reset.
    virtual void takeSnapshot() = 0;
    virtual int count() const = 0;
    void watch(const SnapshotSignals &list);
};

// `data` gives the value of a record for a role; a role it does not know gives an empty QVariant.
template<typename Record>
class StoreListModel : public SnapshotListModel
{
public:
    using Data = std::function<QVariant(const Record &record, int role)>;

    StoreListModel(const SnapshotView<RecordRows<Record>> &list, Data data, QObject *parent = nullptr)
        : SnapshotListModel(parent)
        , m_list(list)
        , m_data(std::move(data))
        , m_rows(list.snapshot())
    {
        watch(list);
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        const Record *record = recordAt(index.row());
        return record && m_data ? m_data(*record, role) : QVariant();
    }

    // The record shown in `row`, or nullptr outside the rows; what a delegate paints.
    const Record *recordAt(int row) const
    {
        return row >= 0 && std::size_t(row) < m_rows->size() ? (*m_rows)[std::size_t(row)].get() : nullptr;
    }
    RecordSnapshot<Record> rows() const { return m_rows; }

protected:
    void takeSnapshot() override { m_rows = m_list.snapshot(); }
    int count() const override { return int(m_rows->size()); }

private:
    const SnapshotView<RecordRows<Record>> &m_list;
    Data m_data;
    RecordSnapshot<Record> m_rows;
};
