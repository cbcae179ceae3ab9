#pragma once
// A clock that moves only when told to, for tests: timers fire inside advance(), in due order.

#include "platform/clock.h"

#include <map>

namespace platform {

class ManualClock : public Clock
{
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2025, 3, 5), QTime(9, 7, 2)));

    qint64 nowMicros() const override { return m_wallMicros; }
    qint64 monotonicMillis() const override { return m_monoMicros / 1000; }
    quint64 startTimer(qint64 millis, bool repeating, std::function<void()> callback) override;
    void cancelTimer(quint64 id) override;

    // Moves both clocks forward, firing every timer that falls due on the way.
    void advance(qint64 millis);
    void advanceMicros(qint64 micros);
    // Steps only the wall clock, as when the system time is corrected; monotonic time stays.
    void setWallTime(const QDateTime &time);
    int pendingTimers() const { return int(m_timers.size()); }

private:
    struct Pending
    {
        qint64 dueMicros;
        qint64 periodMicros;
        bool repeating;
        std::function<void()> callback;
    };
    qint64 m_wallMicros;
    qint64 m_monoMicros = 0;
    quint64 m_nextId = 1;
    std::map<quint64, Pending> m_timers;
};

} // namespace platform
