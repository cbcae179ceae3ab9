#include "ball/scale_connect.h"

// Placeholder that returns at once: the Bizerba driver fills it with its real connection.
QCoro::Task<> BizerbaBall::connectTo()
{
    co_return;
}
