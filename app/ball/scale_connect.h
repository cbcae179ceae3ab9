#pragma once
// The three scale drivers, as the start-up screen and the weighing screens reach them.

#include "ball/blue_ball.h"
#include "ball/serial_ball.h"

#include <QCoroTask>
#include <QString>

// Placeholder until the Bizerba driver lands: never connected, so the other scales are used.
class BizerbaBall
{
    Q_DISABLE_COPY_MOVE(BizerbaBall)
public:
    static inline bool connected = false;
    static inline QString peso;
    static inline int taraG = 0;

    // Connects the Bizerba scale through the host; the outcome is its own to report.
    static QCoro::Task<> connectTo();

private:
    BizerbaBall() = delete;
};
