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

namespace {

struct ZoneEntry
{
    quint64 id;
    GuardedZone *zone;
};

std::vector<ZoneEntry> &zones()
{
    static std::vector<ZoneEntry> stack;
    return stack;
}

quint64 g_nextZoneId = 1;


detail::Detached runSpawned(QCoro::Task<> task, quint64 zoneId)
{
    try {
        co_await task;
    } catch (...) {
        GuardedZone::report(zoneId, std::current_exception());
    }
}

} // namespace

GuardedZone::GuardedZone(Handler handler)
    : m_handler(std::move(handler))
    , m_id(g_nextZoneId++)
{
    zones().push_back({m_id, this});
}

GuardedZone::~GuardedZone()
{
    auto &stack = zones();
    std::erase_if(stack, [this](const ZoneEntry &entry) { return entry.zone == this; });
}

GuardedZone *GuardedZone::current()
{
    auto &stack = zones();
    return stack.empty() ? nullptr : stack.back().zone;
}

void GuardedZone::report(quint64 zoneId, std::exception_ptr error)
{
    for (const auto &entry : zones()) {
        if (entry.id == zoneId) {
            if (entry.zone->m_handler)
                entry.zone->m_handler(error);
            return;
        }
    }
    console(QStringLiteral("[async] Erro não tratado: ") + errorText(error));
}

void spawn(QCoro::Task<> task)
{
    GuardedZone *zone = GuardedZone::current();
    runSpawned(std::move(task), zone ? zone->id() : 0);
}

} // namespace platform
