#include "platform/http_client.h"

#include "platform/async.h"
#include "platform/errors.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QPointer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>

namespace platform {

namespace {

HttpClient::Factory &factory()
{
    static HttpClient::Factory f;
    return f;
}

// Waits for a reply to finish and resumes its request in the cancellation scope it was made in,
// on a later turn of the event loop (an abort finishes the reply inside abort()).
struct ReplyFinished
{
    QNetworkReply *reply;
    std::shared_ptr<CancelScope> scope;

    bool await_ready() const noexcept { return reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // Resumed from a call of its own, not from inside the reply's signal: the request deletes
        // its reply when it ends.
        QObject::connect(
            reply, &QNetworkReply::finished, reply,
            [handle, scope = scope] {
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [handle, scope] {
                        CancelScope::Enter enter(scope);
                        handle.resume();
                    },
                    Qt::QueuedConnection);
            },
            Qt::SingleShotConnection);
    }
    void await_resume() const noexcept {}
};

// A failure of the transfer itself, as opposed to an answer whose status is an error: such a
// reply has no complete answer, whatever status line came before the break.
// The spare bytes simdjson reads past the end of a text (SIMDJSON_PADDING).
constexpr std::size_t kJsonReadAhead = 64;

bool transferBroke(QNetworkReply::NetworkError error)
{
    if (error == QNetworkReply::NoError)
        return false;
    if (error < QNetworkReply::ContentAccessDenied) // connection, TLS and proxy failures
        return true;
    // A write whose connection broke and that SentOnce kept from going out again.
    return error == QNetworkReply::ProtocolFailure || error == QNetworkReply::ProtocolUnknownError
           || error == QNetworkReply::ContentReSendError;
}

// The body of a POST, given to the network layer once. When a connection drops before the
// answer, Qt's HTTP stack rewinds the body and sends the request again by itself; the store's
// writes carry no request id, so a write sent twice is done twice (an item added twice). Once any
// of this body has been read it cannot be rewound: the second sending fails instead, and the
// caller learns that the answer was lost.
class SentOnce : public QIODevice
{
public:
    SentOnce(QByteArray data, QObject *parent)
        : QIODevice(parent)
        , m_data(std::move(data))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_data.size(); }
    bool seek(qint64 position) override
    {
        if (m_started && position != pos())
            return false;
        return QIODevice::seek(position);
    }
    bool reset() override { return seek(0); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = std::min<qint64>(maxSize, m_data.size() - pos());
        if (count <= 0)
            return 0;
        m_started = true;
        std::memcpy(data, m_data.constData() + pos(), std::size_t(count));
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    bool m_started = false;
};

} // namespace

std::optional<QByteArray> charsetOf(const QByteArray &contentType)
{
    for (const QByteArray &part : contentType.split(';')) {
        const QByteArray item = part.trimmed();
        if (item.toLower().startsWith("charset=")) {
            QByteArray name = item.mid(8).trimmed();
            if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
                name = name.mid(1, name.size() - 2);
            return name;
        }
    }
    return std::nullopt;
}

QString HttpResponse::text() const
{
    if (const auto charset = charsetOf(contentType)) {
        QStringDecoder decoder(charset->constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromLatin1(body);
}

// A request waiting for a connection. A finished request hands it its connection (`lane`) and
// sets `ready`; its scope's cancellation sets `ready` alone.
struct HttpClient::Waiting
{
    Event ready;
    Lane *lane = nullptr;
};

// The connection a request holds, or waits for, given back when the request ends however it
// ends: a connection handed over while its request was ending goes on to the next one.
class HttpClient::Connection
{
public:
    explicit Connection(HttpClient &client)
        : m_client(client)
        , m_lane(client.freeLane())
    {
        if (m_lane)
            ++m_lane->open;
    }
    ~Connection()
    {
        if (m_waiting)
            arrived();
        if (m_lane)
            m_client.release(*m_lane);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool held() const { return m_lane; }
    Lane &lane() const { return *m_lane; }

    // Joins the queue and gives the event that is set when a connection is handed over.
    Event &wait()
    {
        m_waiting = std::make_shared<Waiting>();
        m_client.m_waiting.push_back(m_waiting);
        return m_waiting->ready;
    }
    // Leaves the queue, with the connection handed over if one was.
    void arrived()
    {
        m_lane = m_waiting->lane;
        if (!m_lane)
            std::erase(m_client.m_waiting, m_waiting);
        m_waiting.reset();
    }
    std::shared_ptr<Waiting> waiting() const { return m_waiting; }

private:
    HttpClient &m_client;
    Lane *m_lane;
    std::shared_ptr<Waiting> m_waiting;
};

HttpClient::HttpClient()
{
    // Certificates are checked the platform's normal way; nothing here relaxes it.
    for (Lane &lane : m_lanes) {
        lane.manager = std::make_unique<QNetworkAccessManager>();
        lane.manager->setAutoDeleteReplies(false);
    }
}

HttpClient::~HttpClient() = default;

HttpClient &HttpClient::instance()
{
    static std::unique_ptr<HttpClient> client;
    if (!client)
        client = factory() ? factory()() : std::make_unique<HttpClient>();
    return *client;
}

void HttpClient::setFactory(Factory f)
{
    factory() = std::move(f);
}

QCoro::Task<HttpResponse> HttpClient::get(QUrl url, HttpHeaders headers, std::optional<qint64> timeoutMillis)
{
    if (!timeoutMillis)
        co_return co_await send("GET", std::move(url), std::move(headers), {}, {});
    // The request is opened inside the limit's scope, so that the limit aborts it.
    auto open = [this, url = std::move(url), headers = std::move(headers)] { return send("GET", url, headers, {}, {}); };
    // Named first: GCC 12 may destroy a temporary inside a co_await expression twice.
    auto limited = withTimeout(std::move(open), *timeoutMillis);
    co_return co_await std::move(limited);
}

QCoro::Task<HttpResponse> HttpClient::post(QUrl url, HttpHeaders headers, QByteArray body, QByteArray contentType,
                                           std::optional<qint64> timeoutMillis)
{
    if (!timeoutMillis)
        co_return co_await send("POST", std::move(url), std::move(headers), std::move(body), std::move(contentType));
    auto open = [this, url = std::move(url), headers = std::move(headers), body = std::move(body),
                 contentType = std::move(contentType)] { return send("POST", url, headers, body, contentType); };
    // Named first: GCC 12 may destroy a temporary inside a co_await expression twice.
    auto limited = withTimeout(std::move(open), *timeoutMillis);
    co_return co_await std::move(limited);
}

int HttpClient::inFlight() const
{
    int total = waiting();
    for (const Lane &lane : m_lanes)
        total += lane.open;
    return total;
}

HttpClient::Lane *HttpClient::freeLane()
{
    Lane *best = &m_lanes.front();
    for (Lane &lane : m_lanes) {
        if (lane.open < best->open)
            best = &lane;
    }
    // Its manager would queue the request behind six open ones, which may never end.
    return best->open < kConnectionsPerLane ? best : nullptr;
}

void HttpClient::release(Lane &lane)
{
    while (!m_waiting.empty()) {
        const std::shared_ptr<Waiting> next = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (next->ready.isSet())
            continue; // cancelled while it waited: it leaves on its own
        // Handed over still counted as open, so that no request asked for meanwhile takes it.
        next->lane = &lane;
        next->ready.set();
        return;
    }
    --lane.open;
}

QCoro::Task<HttpResponse> HttpClient::send(QByteArray verb, QUrl url, HttpHeaders headers, QByteArray body, QByteArray contentType)
{
    if (!url.isValid())
        throw ConnectionError(QStringLiteral("Endereço inválido: ") + url.toString());
    QNetworkRequest request(url);
    for (const auto &header : headers)
        request.setRawHeader(header.first, header.second);
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);

    const std::shared_ptr<CancelScope> scope = CancelScope::current();
    if (scope && scope->isCancelled())
        std::rethrow_exception(scope->reason());

    Connection connection(*this);
    if (!connection.held()) {
        Event &ready = connection.wait();
        const quint64 waitHook = scope ? scope->onCancel([waiting = connection.waiting()] { waiting->ready.set(); }) : 0;
        co_await ready;
        if (scope)
            scope->removeHook(waitHook);
        connection.arrived();
        if (scope && scope->isCancelled())
            std::rethrow_exception(scope->reason());
    }
    Lane &lane = connection.lane();
    std::unique_ptr<QNetworkReply> reply;
    if (verb == "GET") {
        reply.reset(lane.manager->get(request));
    } else {
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        auto *once = new SentOnce(std::move(body), nullptr);
        reply.reset(lane.manager->post(request, once));
        once->setParent(reply.get());
    }
    QPointer<QNetworkReply> guard(reply.get());
    const quint64 hook = scope ? scope->onCancel([guard] {
        if (guard)
            guard->abort();
    })
                               : 0;
    // Named first: GCC 12 may destroy a braced temporary inside a co_await expression twice.
    ReplyFinished finished{reply.get(), scope};
    co_await finished;
    if (scope)
        scope->removeHook(hook);

    // A task that ended while the answer was on its way hears nothing of it.
    if (scope && scope->hasEnded())
        std::rethrow_exception(scope->reason());
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::OperationCanceledError && scope && scope->isCancelled())
        std::rethrow_exception(scope->reason());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || transferBroke(error))
        throw ConnectionError(QStringLiteral("%1 (%2)").arg(reply->errorString(), url.toDisplayString()));
    HttpResponse response;
    response.status = status.toInt();
    // Read with spare room past the end for the JSON parser's read-ahead, so that a reply of
    // several megabytes is parsed where it lies instead of being copied to make that room.
    const qint64 available = reply->bytesAvailable();
    if (available > 0) {
        response.body.reserve(qsizetype(available) + qsizetype(kJsonReadAhead));
        response.body.resize(qsizetype(available));
        const qint64 read = reply->read(response.body.data(), available);
        response.body.resize(qsizetype(std::max<qint64>(read, 0)));
    }
    if (!reply->atEnd())
        response.body += reply->readAll();
    response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    co_return response;
}

} // namespace platform
