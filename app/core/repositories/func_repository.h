#pragma once
// The store's employees, loaded once at start-up, with their codes as numbers for quick lookups.

#include "core/store_list.h"
#include "mapClass/funcs.h"

#include <QCoroTask>
#include <QList>
#include <memory>

class FuncRepository
{
public:
    FuncRepository() = default;
    Q_DISABLE_COPY_MOVE(FuncRepository)

    // Cleared once a reply has been parsed, then filled row by row: a bad row leaves the rows
    // before it. Published once per load.
    static inline StoreList<Funcs> funcsList;
    // Each employee's code as a number (0 when it is null or not an integer), in the order of
    // funcsList; cleared with it, filled only once every row has been read.
    static inline SnapshotList<QList<qint64>> funcs;

    // Failures are logged and passed on.
    QCoro::Task<> retornaFunc();
};
