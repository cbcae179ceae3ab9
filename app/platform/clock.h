#pragma once
// The one clock that every timing rule of the application reads: wall time for what is shown or
// sent, a monotonic count for guards and intervals, and timers. Tests swap in a ManualClock and
// move time forward themselves instead of sleeping.

#include <QDateTime>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace platform {

class Clock
{
public:
    Clock();
    virtual ~Clock();
    Clock(const Clock &) = delete;
    Clock &operator=(const Clock &) = delete;

    // Whether `clock` still exists: a task still waiting when a test's clock goes away must not
    // cancel its timer on the dead clock.
    static bool isAlive(const Clock *clock);

    // Local wall-clock time in microseconds since the epoch.
    virtual qint64 nowMicros() const = 0;
    // A count that never steps backwards, in milliseconds.
    virtual qint64 monotonicMillis() const = 0;

    // Calls `callback` after `millis`, once or every `millis`; returns an id for cancelTimer.
    virtual quint64 startTimer(qint64 millis, bool repeating, std::function<void()> callback) = 0;
    virtual void cancelTimer(quint64 id) = 0;

    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMicros() / 1000); }

    static Clock &instance();
    // Replaces the process clock (tests); nullptr restores the system clock. Not owned.
    static void setInstance(Clock *clock);
};

// A timer owned by whoever starts it: cancelled when stopped or destroyed.
class Timer
{
public:
    Timer() = default;
    ~Timer() { stop(); }
    Timer(const Timer &) = delete;
    Timer &operator=(const Timer &) = delete;

    void start(qint64 millis, bool repeating, std::function<void()> callback);
    void stop();
    bool isActive() const { return m_id != 0; }

private:
    quint64 m_id = 0;
    Clock *m_clock = nullptr;
};

} // namespace platform
