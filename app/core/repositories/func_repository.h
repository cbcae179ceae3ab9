#pragma once
// The store's employees, loaded once at start-up, with their codes as numbers for quick lookups.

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
    // before it.
    static inline SharedList<Funcs> funcsList = std::make_shared<RecordList<Funcs>>();
    // Each employee's code as a number (0 when it is null or not an integer), in the order of
    // funcsList; filled only once every row has been read.
    static inline std::shared_ptr<QList<qint64>> funcs = std::make_shared<QList<qint64>>();

    // Failures are logged and passed on.
    QCoro::Task<> retornaFunc();
};
