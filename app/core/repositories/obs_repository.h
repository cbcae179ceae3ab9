#pragma once
// The active observation presets of the departments, offered when an item is added.

#include "mapClass/pre_obs.h"

#include <QCoroTask>

class ObsRepository
{
public:
    ObsRepository() = default;
    Q_DISABLE_COPY_MOVE(ObsRepository)

    // Failures reach the caller.
    QCoro::Task<RecordList<Pre_obs>> retornaObs();
};
