#pragma once
// Helpers the order screens share: sizes scaled to the screen rounded to whole pixels, and tasks a
// screen starts and forgets (from a tap, on arrival) whose failure is written to the console
// rather than escaping the event loop.

#include "platform/console.h"

#include <QCoroTask>
#include <QString>
#include <cmath>
#include <exception>

namespace screen_util {

inline int px(double v)
{
    return int(std::lround(v));
}

// Runs `task`; a failure becomes the console line "[tag] what". The tag is taken by value: the
// coroutine outlives the caller's expression.
inline QCoro::Task<> quietly(QString tag, QCoro::Task<> task)
{
    try {
        co_await task;
    } catch (const std::exception &error) {
        platform::console(QLatin1Char('[') + tag + QStringLiteral("] ") + QString::fromUtf8(error.what()));
    }
}

} // namespace screen_util
