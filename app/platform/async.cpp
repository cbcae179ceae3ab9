#include "platform/async.h"

#include "platform/console.h"

#include <vector>

namespace platform {

void Event::set()
{
    if (m_set)
        return;
    m_set = true;
    auto waiters = std::move(m_waiters);
    for (auto handle : waiters)
        handle.resume();
}

QCoro::Task<> delay(qint64 millis)
{
    auto done = std::make_shared<Event>();
    Timer timer;
    timer.start(millis, false, [done] { done->set(); });
    co_await *done;
}

namespace detail {

Detached quitWhenSet(Event &event, QEventLoop &loop)
{
    co_await event;
    loop.quit();
}

} // namespace detail

} // namespace platform
