#pragma once
// Connection entry points of the three scale drivers, as the start-up screen calls them.

#include <QCoroTask>
#include <QString>

namespace platform {
class ScreenContext;
}

class BizerbaBall
{
    Q_DISABLE_COPY_MOVE(BizerbaBall)
public:
    // Connects the Bizerba scale through the host; the outcome is its own to report.
    static QCoro::Task<> connectTo();
    // Lets go of the Bizerba scale before the application ends; never fails.
    static QCoro::Task<> disconnect();

private:
    BizerbaBall() = delete;
};

class BlueBall
{
    Q_DISABLE_COPY_MOVE(BlueBall)
public:
    // Connects the Bluetooth scale at `mac`; reports its own outcome in a dialog over `context`.
    static QCoro::Task<> connect(QString mac, platform::ScreenContext *context);

private:
    BlueBall() = delete;
};

class SerialBall
{
    Q_DISABLE_COPY_MOVE(SerialBall)
public:
    // Opens the serial scale on `port`.
    static QCoro::Task<> connectTo(QString port);

private:
    SerialBall() = delete;
};
