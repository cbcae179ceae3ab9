#pragma once

#include "jsonread.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <optional>
#include <vector>

namespace storesim {

// Every store request the simulator received, in arrival order, for tests and diagnostics.
// The "authorization" header's value is never kept: only whether it was the expected one.
class RequestLog
{
    Q_DISABLE_COPY_MOVE(RequestLog)
public:
    enum class Outcome { Pending, Answered, Dropped, Hung, Abandoned };

    RequestLog() = default;

    qint64 add(const QByteArray &method, const QByteArray &path,
               const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body,
               bool authorized, qint64 receivedMs);
    void answered(qint64 id, int status, qint64 repliedMs);
    // The answer's last byte has left the simulator (is with the system's socket).
    void sent(qint64 id);
    void finished(qint64 id, Outcome outcome);
    void clear() { m_entries.clear(); }
    Json toJson() const;

private:
    struct Entry
    {
        qint64 id = 0;
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        bool authorized = false;
        qint64 receivedMs = 0;
        std::optional<qint64> repliedMs;
        // The same moments in microseconds of the system clock, for latency measurements.
        qint64 receivedUs = 0;
        std::optional<qint64> repliedUs;
        std::optional<qint64> sentUs;
        std::optional<int> status;
        Outcome outcome = Outcome::Pending;
    };
    Entry *find(qint64 id);

    std::vector<Entry> m_entries;
    qint64 m_nextId = 1;
};

} // namespace storesim
