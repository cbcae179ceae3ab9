#pragma once
// The store server's clock as seen from this terminal: the local clock corrected by an offset that
// is measured against the server at start-up and remembered across restarts. Every time that goes
// to the server is taken from now().

#include "platform/http_client.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <chrono>

class ServerClock
{
    Q_DISABLE_COPY_MOVE(ServerClock)
public:
    // Server time minus local time. One process-wide value, written and read on the UI thread.
    static std::chrono::microseconds _offset;

    static constexpr const char *preferenceKey = "server_clock_offset_millis";

    // The application clock's wall time plus the offset.
    static QDateTime now();
    static qint64 nowMicros();

    // Takes the stored offset (zero when none was ever stored).
    static void load();

    // Measures the offset against the server's "getservertime" answer at `address` and stores it
    // in memory and in the preferences. Fails, leaving both as they were, on a time-out (4 s), a
    // lost connection, a status outside 2xx, or an answer that cannot be read.
    static QCoro::Task<> syncDatasnapServerTime(platform::HttpHeaders headers, QString address);

    // "dd/MM/yyyy HH:mm:ss" or "dd/MM/yyyy" on the local clock; throws FormatError otherwise.
    static QDateTime _parseBrDateTime(const QString &text);

    static constexpr qint64 requestTimeoutMillis = 4000;

private:
    ServerClock() = delete;
};
