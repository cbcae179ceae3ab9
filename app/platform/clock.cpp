/*
 * Provides the process-wide clock, which is either the real system clock or a test override, along
 * with an owning Timer and the ManualClock used by tests. Each clock registers itself in a live
 * set when constructed. Timer checks that set before cancelling, so a test clock that has already
 * been destroyed is never called. ManualClock only fires timers inside advance(): it steps
 * monotonic and wall time to each due timer in turn and runs that timer's callback.
 */
#include "platform/clock.h"

#include "platform/manual_clock.h"

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <unordered_map>
#include <unordered_set>

namespace platform {

namespace {

class SystemClock : public Clock
{
public:
    // The elapsed timer starts with the clock, so monotonicMillis counts from the first use of
    // instance().
    SystemClock() { m_elapsed.start(); }

    qint64 nowMicros() const override
    {
        using namespace std::chrono;
        return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    }

    qint64 monotonicMillis() const override { return m_elapsed.elapsed(); }

    // Timers still pending when the process ends go with the clock, and what they hold with them.
    ~SystemClock() override
    {
        for (auto &entry : m_timers)
            delete entry.second;
    }

    quint64 startTimer(qint64 millis, bool repeating, std::function<void()> callback) override
    {
        // Ids start at 1 because Timer treats 0 as "not running".
        const quint64 id = m_nextId++;
        auto *timer = new QTimer;
        timer->setTimerType(Qt::PreciseTimer);
        timer->setSingleShot(!repeating);
        // A negative delay is clamped to 0, which fires on the next event-loop pass.
        timer->setInterval(std::chrono::milliseconds(qMax<qint64>(0, millis)));
        m_timers.emplace(id, timer);
        // The timer is the connection's context object, so the connection goes away when the timer
        // is deleted.
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, repeating, callback = std::move(callback)] {
            // A one-shot timer drops its own entry before the callback runs, so the callback may
            // start new timers and a later cancelTimer on this id does nothing.
            if (!repeating)
                cancelTimer(id);
            callback();
        });
        timer->start();
        return id;
    }

    void cancelTimer(quint64 id) override
    {
        auto it = m_timers.find(id);
        if (it == m_timers.end())
            return;
        it->second->stop();
        // The timer is deleted later rather than at once because cancelTimer can run from inside
        // that same timer's timeout signal.
        it->second->deleteLater();
        m_timers.erase(it);
    }

private:
    QElapsedTimer m_elapsed;
    quint64 m_nextId = 1;
    std::unordered_map<quint64, QTimer *> m_timers;
};

Clock *g_override = nullptr;

} // namespace

namespace {

// A function-local static, so the set exists before any clock registers itself.
std::unordered_set<const Clock *> &liveClocks()
{
    static std::unordered_set<const Clock *> clocks;
    return clocks;
}

} // namespace

Clock::Clock()
{
    liveClocks().insert(this);
}

Clock::~Clock()
{
    liveClocks().erase(this);
}

bool Clock::isAlive(const Clock *clock)
{
    return liveClocks().count(clock) != 0;
}

Clock &Clock::instance()
{
    static SystemClock system;
    return g_override ? *g_override : system;
}

void Clock::setInstance(Clock *clock)
{
    g_override = clock;
}

void Timer::start(qint64 millis, bool repeating, std::function<void()> callback)
{
    stop();
    m_clock = &Clock::instance();
    if (repeating) {
        m_id = m_clock->startTimer(millis, true, std::move(callback));
    } else {
        // A one-shot timer forgets its id before running, so the callback may start it again.
        m_id = m_clock->startTimer(millis, false, [this, callback = std::move(callback)] {
            m_id = 0;
            callback();
        });
    }
}

void Timer::stop()
{
    // If the clock has been destroyed, the id is just forgotten.
    if (m_id && m_clock && Clock::isAlive(m_clock))
        m_clock->cancelTimer(m_id);
    m_id = 0;
}

ManualClock::ManualClock(QDateTime start)
    : m_wallMicros(start.toMSecsSinceEpoch() * 1000)
{
}

quint64 ManualClock::startTimer(qint64 millis, bool repeating, std::function<void()> callback)
{
    const quint64 id = m_nextId++;
    const qint64 period = qMax<qint64>(0, millis) * 1000;
    // The first due time is now plus the period. The stored period is at least 1 µs, so a 0 ms
    // repeating timer still moves forward and advance() can finish.
    m_timers.emplace(id, Pending{m_monoMicros + period, qMax<qint64>(period, 1), repeating, std::move(callback)});
    return id;
}

void ManualClock::cancelTimer(quint64 id)
{
    m_timers.erase(id);
}

void ManualClock::advance(qint64 millis)
{
    advanceMicros(millis * 1000);
}

void ManualClock::advanceMicros(qint64 micros)
{
    const qint64 target = m_monoMicros + micros;
    for (;;) {
        // The earliest due timer, ties broken by creation order.
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (it->second.dueMicros <= target && (next == m_timers.end() || it->second.dueMicros < next->second.dueMicros))
                next = it;
        }
        if (next == m_timers.end())
            break;
        // A timer created at the current instant has a step of 0: it fires without moving time.
        const qint64 step = next->second.dueMicros - m_monoMicros;
        if (step > 0) {
            m_monoMicros += step;
            m_wallMicros += step;
        }
        const quint64 id = next->first;
        // The callback is copied before the entry is erased or rescheduled, because the callback
        // itself may add or cancel timers.
        std::function<void()> callback = next->second.callback;
        if (next->second.repeating)
            next->second.dueMicros += next->second.periodMicros;
        else
            m_timers.erase(next);
        callback();
        (void)id;
    }
    // Time then moves by whatever remains. For example, advance(10) with one timer due at 4 ms
    // sets the clock to 4000 µs, runs the callback, then moves both times on to 10000 µs.
    m_wallMicros += target - m_monoMicros;
    m_monoMicros = target;
}

void ManualClock::setWallTime(const QDateTime &time)
{
    // Only wall time jumps; monotonic time and due timers are unaffected.
    m_wallMicros = time.toMSecsSinceEpoch() * 1000;
}

} // namespace platform
