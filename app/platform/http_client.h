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
// start-up must all leave at once. The client holds at most kLanes * kConnectionsPerLane
// connections. A request beyond that waits in the client's own queue, first come first served,
// and leaves on the first connection any manager frees, never in a manager's queue behind six
// requests that may never end. It is not failed: it waits for as long as its caller lets it (a
// time limit runs from the moment the request is asked for, its wait included, and takes it out
// of the queue when it runs out). Requests nobody waits for any more (their task ended with its
// screen: platform/async.h) are aborted, which frees their connection or takes them out of the
// queue; so hung requests of screens that are gone never keep the next one from the server.

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <array>
#include <deque>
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

    // Managers the requests are spread over; each allows six connections per host.
    static constexpr int kLanes = 3;
    static constexpr int kConnectionsPerLane = 6;

    // Requests asked for and not answered yet: those sent and those waiting for a connection.
    int inFlight() const;
    // Of those, the ones waiting for a connection.
    int waiting() const { return int(m_waiting.size()); }

private:
    struct Lane
    {
        std::unique_ptr<QNetworkAccessManager> manager;
        int open = 0;
    };
    struct Waiting;
    class Connection;

    QCoro::Task<HttpResponse> send(QByteArray verb, QUrl url, HttpHeaders headers, QByteArray body, QByteArray contentType);
    Lane *freeLane();
    // Gives a finished request's connection to the first waiting request, or back to its manager.
    void release(Lane &lane);

    std::array<Lane, kLanes> m_lanes;
    std::deque<std::shared_ptr<Waiting>> m_waiting;
};

} // namespace platform
