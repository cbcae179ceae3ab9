#pragma once
// The HTTP client every request of the application goes through. Failures are typed so that the
// start-up screen can explain them: ConnectionError when no answer came or the transfer broke
// before the whole answer arrived, TimeoutError when a time limit ran out. A request whose limit
// runs out (its own, or that of a withTimeout(make, ...) it runs inside: see async.h) is aborted,
// which frees its connection; its late answer never reaches anyone. Any complete answer with a
// status, error pages included, is a response: callers decide what a status means.
//
// Requests are spread over a few network managers, each with its own connections, because one
// manager opens at most six connections per host and queues the rest: the seven downloads of
// start-up must all leave at once. A request never waits in such a queue: when every manager has
// six requests open, another manager is added, so no number of requests hung on a silent server
// keeps the next one from reaching it once it answers again. Requests nobody waits for any more
// (their task ended with its screen: platform/async.h) are aborted, which frees their connection.

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <vector>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace platform {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpResponse
{
    int status = 0;
    QByteArray body;
    QByteArray contentType;

    // The body decoded by the charset its content type names; ISO-8859-1 when it names none or
    // one that cannot be decoded.
    QString text() const;
};

// The charset a content type names ("application/json; charset=utf-8" gives "utf-8"), quotes
// taken off; nothing when it names none.
std::optional<QByteArray> charsetOf(const QByteArray &contentType);

class HttpClient
{
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    QCoro::Task<HttpResponse> get(QUrl url, HttpHeaders headers, std::optional<qint64> timeoutMillis = std::nullopt);
    QCoro::Task<HttpResponse> post(QUrl url, HttpHeaders headers, QByteArray body, QByteArray contentType,
                                   std::optional<qint64> timeoutMillis = std::nullopt);

    // The process-wide client, made by the installed factory on first use.
    static HttpClient &instance();
    using Factory = std::function<std::unique_ptr<HttpClient>()>;
    // Installs the factory of the process's client (the entry point does this once).
    static void setFactory(Factory factory);

    // Managers the requests are spread over at first; each allows six connections per host.
    static constexpr int kLanes = 3;
    static constexpr int kConnectionsPerLane = 6;
    // Managers now open (kLanes, more while many requests are open at once).
    int lanes() const { return int(m_lanes.size()); }

    // Requests sent and not answered yet, over all managers.
    int inFlight() const;

private:
    struct Lane
    {
        std::unique_ptr<QNetworkAccessManager> manager;
        int inFlight = 0;
    };

    QCoro::Task<HttpResponse> send(QByteArray verb, QUrl url, HttpHeaders headers, QByteArray body, QByteArray contentType);
    Lane &freestLane();
    Lane &addLane();

    // Each lane stays where it is for as long as the client lives: requests hold references to it.
    std::vector<std::unique_ptr<Lane>> m_lanes;
};

} // namespace platform
