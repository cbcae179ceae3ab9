#include "ball/scale_connect.h"

// Placeholders that return at once: the scale drivers fill them with their real connections.
QCoro::Task<> BizerbaBall::connectTo()
{
    co_return;
}

QCoro::Task<> BizerbaBall::disconnect()
{
    co_return;
}

QCoro::Task<> BlueBall::connect(QString mac, platform::ScreenContext *context)
{
    co_return;
}

QCoro::Task<> SerialBall::connectTo(QString port)
{
    co_return;
}
