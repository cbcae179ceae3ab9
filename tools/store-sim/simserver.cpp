/*
 * Serves the simulated store over HTTP. handleRequest sorts each request three ways: /__sim paths
 * go to the control handler, one fixed path gets the version answer, and everything else goes to
 * the store. A store request is logged, checked for the expected authorization header, resolved
 * against the route table, and answered through answer(), which reuses kept replies for cacheable
 * reads. A fault looked up by function name can hang, drop, delay, half-send or replace the reply.
 * write() sends the bytes itself, then records in the log when the reply was built and when its
 * last byte left.
 */
#include "simserver.h"

#include "routes.h"

#include <QHttpServerRequest>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <future>
#include <memory>
#include <variant>

namespace storesim {

namespace {

// Compared against decoded segments, so a percent-encoded word still matches.
const QString tvesmar = QStringLiteral("tvesmar");
const QString vesmar = QStringLiteral("vesmar");

// Invalid UTF-8 left after decoding becomes replacement characters rather than an error.
QString decode(const QByteArray &segment)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(segment));
}

QByteArray methodName(const QHttpServerRequest &request)
{
    switch (request.method()) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return "OTHER";
    }
}

} // namespace

// The path and query as the client sent them, still percent-encoded. This form is used for the log
// and for 404 pages, while routing reads only the path.
QByteArray rawPath(const QHttpServerRequest &request)
{
    const QUrl url = request.url();
    QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
    if (url.hasQuery())
        path += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    return path;
}

SimServer::SimServer(Seed seed, Config config, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_state(std::move(seed))
    , m_config(std::move(config))
{
    // Built during construction, so the prepared forms of every cacheable read are already kept
    // when the first request arrives.
    prepareAnswers();
}

bool SimServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Only the encoded path decides the branch; a query string never changes it.
    const QByteArray path = request.url().path(QUrl::FullyEncoded).toUtf8();
    if (path.startsWith("/__sim/") || path == "/__sim") {
        QStringList segments;
        // mid(1) drops the leading slash: "/__sim/a/b" splits into "__sim", "a", "b", and the
        // first is then removed.
        for (const QByteArray &part : path.mid(1).split('/'))
            segments << decode(part);
        segments.removeFirst(); // "__sim"
        // Log id 0: control calls are not added to the request log, and write skips log updates
        // for them.
        write(socket, 0, handleControl(request, segments));
        return true;
    }
    // Matched exactly and before store routing, so this address needs neither authorization nor
    // the database segment. Authorization is only recorded in the log.
    if (path == "/getdadosfuncao/torvaversaoapp/ZKN") {
        handleVersionRequest(request, socket);
        return true;
    }
    // Every branch returns true, so handleRequest never reports a request as unhandled.
    handleStoreRequest(request, socket);
    return true;
}

void SimServer::handleVersionRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const qint64 logId = m_log.add(methodName(request), rawPath(request), request.headers(), request.body(),
                                   authorized(request), QDateTime::currentMSecsSinceEpoch());
    // Only GET is answered; any other method gets the 404 page after being logged.
    if (request.method() != QHttpServerRequest::Method::Get) {
        write(socket, logId, errorPage(404, QString::fromUtf8(rawPath(request))));
        return;
    }
    // Built before the fault check, because a fault that keeps the normal answer still needs it.
    // versaoApp is dumped directly rather than through jsonReply.
    const SimReply normal{200, jsonContentType, QByteArray::fromStdString(m_state.seed().versaoApp.dump())};
    // This address has no route, so its faults are keyed by the name "torvaversaoapp".
    const std::optional<Fault> fault = m_faults.lookup(QStringLiteral("torvaversaoapp"));
    if (!fault) {
        write(socket, logId, normal);
        return;
    }
    if (withholdsReply(*fault, socket, logId))
        return;
    // A replacing fault sends its own status (200 if unset) and body (empty if unset), labelled as
    // JSON unless it sets a content type.
    SimReply reply = fault->replacesAnswer()
                         ? SimReply{fault->status.value_or(200), jsonContentType, fault->body.value_or(QByteArray())}
                         : normal;
    if (fault->contentType)
        reply.contentType = *fault->contentType;
    deliver(socket, logId, reply, fault->delayMs);
}

void SimServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Id 0, so nothing is logged for requests the base class could not route.
    write(socket, 0, errorPage(404, QString::fromUtf8(rawPath(request))));
}

bool SimServer::authorized(const QHttpServerRequest &request) const
{
    // Header names are compared case-insensitively and values byte for byte. Only the first
    // authorization header counts, and a missing one means unauthorized.
    for (const auto &[name, value] : request.headers()) {
        if (name.compare("authorization", Qt::CaseInsensitive) == 0)
            return value == m_config.authorization;
    }
    return false;
}

void SimServer::handleStoreRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const qint64 receivedMs = QDateTime::currentMSecsSinceEpoch();
    // Checked before the address, so an unauthorized request to an unknown address gets 401, not
    // 404.
    const bool isAuthorized = authorized(request);
    const qint64 logId = m_log.add(methodName(request), rawPath(request), request.headers(), request.body(),
                                   isAuthorized, receivedMs);
    if (!isAuthorized) {
        write(socket, logId, errorPage(401, QStringLiteral("Acesso não autorizado.")));
        return;
    }

    // Either a ready 404 page or the route together with its decoded call.
    auto resolved = resolve(request, receivedMs);
    if (auto *page = std::get_if<SimReply>(&resolved)) {
        write(socket, logId, *page);
        return;
    }
    const auto &[route, call] = std::get<std::pair<const Route *, SimCall>>(resolved);

    const std::optional<Fault> fault = m_faults.lookup(route->function);
    if (!fault) {
        write(socket, logId, answer(*route, call));
        return;
    }
    if (withholdsReply(*fault, socket, logId))
        return;
    // A copy, so failAtRow reaches the handler only on this faulted path.
    SimCall faulted = call;
    faulted.failAtRow = fault->failAtRow;
    // When the fault replaces the answer, the handler is never run, so a replaced write changes
    // nothing in the store.
    SimReply reply = fault->replacesAnswer()
                         ? SimReply{fault->status.value_or(200), jsonContentType, fault->body.value_or(QByteArray())}
                         : answer(*route, faulted);
    if (fault->contentType)
        reply.contentType = *fault->contentType;
    if (fault->dropAfterApply) {
        // The store has done the work (the reply above was built by running the function); the
        // client learns nothing of it.
        dropLater(socket, logId, fault->delayMs);
        return;
    }
    if (fault->dropMidBody) {
        QPointer<QTcpSocket> guard(socket);
        // Logged as Dropped when the timer fires, whether or not the socket still exists. answered
        // and sent are never recorded for a half reply.
        QTimer::singleShot(std::max(fault->delayMs, 0), Qt::PreciseTimer, this, [this, guard, logId, reply] {
            m_log.finished(logId, RequestLog::Outcome::Dropped);
            if (guard)
                writeHalf(guard, reply);
        });
        return;
    }
    deliver(socket, logId, reply, fault->delayMs);
}

bool SimServer::withholdsReply(const Fault &fault, QTcpSocket *socket, qint64 logId)
{
    if (fault.hang) {
        // The socket stays open and unanswered until the client gives up; the log tells when it
        // did, so a test sees a request aborted rather than merely forgotten.
        m_log.finished(logId, RequestLog::Outcome::Hung);
        // The outcome moves from Hung to Abandoned when the client disconnects. The connection
        // lasts only while both this server and the socket exist.
        connect(socket, &QAbstractSocket::disconnected, this,
                [this, logId] { m_log.finished(logId, RequestLog::Outcome::Abandoned); });
        return true;
    }
    // hang is tested first, so a fault with both flags set hangs and never drops.
    if (fault.drop) {
        dropLater(socket, logId, fault.delayMs);
        return true;
    }
    return false;
}

void SimServer::dropLater(QTcpSocket *socket, qint64 logId, int delayMs)
{
    QPointer<QTcpSocket> guard(socket);
    // A negative delay counts as zero. QPointer covers a socket deleted before the timer fires,
    // and the outcome is logged either way.
    QTimer::singleShot(std::max(delayMs, 0), Qt::PreciseTimer, this, [this, guard, logId] {
        m_log.finished(logId, RequestLog::Outcome::Dropped);
        if (guard)
            guard->abort();
    });
}

void SimServer::writeHalf(QTcpSocket *socket, const SimReply &reply)
{
    // The head promises the whole body (at least one byte); the connection closes after half of
    // it, once what was written has gone out.
    const qsizetype promised = std::max<qsizetype>(reply.body.size(), 1);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        head += "Content-Type: " + reply.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(promised) + "\r\n\r\n";
    socket->write(head);
    socket->write(reply.body.left(reply.body.size() / 2));
    socket->disconnectFromHost();
}

std::variant<SimReply, std::pair<const Route *, SimCall>> SimServer::resolve(const QHttpServerRequest &request,
                                                                              qint64 receivedMs) const
{
    // The path is split on raw slashes before decoding, so an encoded %2F inside an argument stays
    // within one segment.
    const QByteArray path = request.url().path(QUrl::FullyEncoded).toUtf8();
    const QString shown = QString::fromUtf8(path);
    // "", "datasnap", "rest", word, function, [segment, args...]
    const QList<QByteArray> parts = path.split('/');
    // For example, "/datasnap/rest/tvesmar/func_GetProdutos/DB/x" splits into "", "datasnap",
    // "rest", "tvesmar", "func_GetProdutos", "DB", "x".
    if (parts.size() < 5 || !parts[0].isEmpty() || parts[1] != "datasnap" || parts[2] != "rest")
        return errorPage(404, shown);
    const QString word = decode(parts[3]);
    const Route *route = findRoute(decode(parts[4]));
    // A function must also sit under its own word, so func_GetFuncionarios under tvesmar is a 404.
    if (!route || (word != (route->word == PathWord::Vesmar ? vesmar : tvesmar)))
        return errorPage(404, shown);

    const bool isPost = request.method() == QHttpServerRequest::Method::Post;
    const bool isGet = request.method() == QHttpServerRequest::Method::Get;
    // A wrong method gets a 404 like an unknown address, never a 405.
    if ((route->method == Method::Post && !isPost) || (route->method == Method::Get && !isGet))
        return errorPage(404, shown);

    SimCall call;
    call.function = route->function;
    call.body = request.body();
    call.receivedMs = receivedMs;
    // serverNow is the machine's local time shifted by clockOffsetMs, which may be negative.
    call.serverNow = QDateTime::currentDateTime().addMSecs(m_config.clockOffsetMs);
    qsizetype first = 5;
    if (route->segment == Segment::Required) {
        // After decoding, the segment must equal the configured database name; a missing or
        // different one gets a 404.
        if (parts.size() < 6 || decode(parts[5]) != m_config.banco)
            return errorPage(404, shown);
        first = 6;
    }
    // A trailing slash produces an empty argument: ".../DB/" gives one empty arg, which most
    // handlers then refuse.
    for (qsizetype i = first; i < parts.size(); ++i)
        call.args << decode(parts[i]);
    return std::pair{route, call};
}

namespace {

QString answerKey(const SimCall &call)
{
    // Newlines separate the parts, so ["a","b"] and ["a/b"] get different keys. With no arguments
    // the key is the name followed by one newline.
    return call.function + QLatin1Char('\n') + call.args.join(QLatin1Char('\n'));
}

} // namespace

void SimServer::prepareAnswers()
{
    std::vector<std::pair<const Route *, SimCall>> calls;
    for (const Route &route : routes()) {
        if (!route.cacheable)
            continue;
        // The bare address is always prepared first, then each preparedArgs form, so
        // func_GetProdutos gets two entries.
        std::vector<QStringList> forms{QStringList()};
        forms.insert(forms.end(), route.preparedArgs.begin(), route.preparedArgs.end());
        for (const QStringList &args : forms) {
            SimCall call;
            call.function = route.function;
            call.args = args;
            calls.emplace_back(&route, std::move(call));
        }
    }
    // Reads leave the store as it is, so they may run side by side; a large store's products
    // take most of the time, encoded beside the rest.
    std::vector<std::future<SimReply>> built;
    built.reserve(calls.size());
    for (const auto &[route, call] : calls) {
        // Each call runs on its own thread with copies of the route pointer and the call. All
        // futures are collected below before prepareAnswers returns, so no thread outlives the
        // constructor.
        built.push_back(std::async(std::launch::async, [this, route = route, call = call] {
            return route->handler(m_state, call);
        }));
    }
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // Results are taken in the same order as calls, so index i pairs each reply with its own
        // key.
        SimReply reply = built[i].get();
        // A bare address that the function refuses (it needs a filter) is answered when asked.
        if (reply.status == 200)
            m_seedAnswers.insert(answerKey(calls[i].second), std::move(reply));
    }
}

SimReply SimServer::answer(const Route &route, const SimCall &call)
{
    // Writes are never kept and always run the handler.
    if (route.method == Method::Post) {
        if (route.changesCatalogue) {
            // Even a write that fails part-way may have applied its first rows.
            m_catalogueChanged = true;
            // Answers kept since an earlier write are discarded before the handler runs, so none
            // of them outlives the change.
            m_changedAnswers.clear();
        }
        return route.handler(m_state, call);
    }
    if (!route.cacheable)
        return route.handler(m_state, call);
    // Large stores answer the same big tables again and again; each answer is built once for
    // the catalogue as it stands.
    QHash<QString, SimReply> &kept = keptAnswers();
    const QString key = answerKey(call);
    auto it = kept.constFind(key);
    if (it != kept.constEnd())
        return *it;
    SimReply reply = route.handler(m_state, call);
    // Only 200 answers are kept, so a refused filter is rebuilt and refused again each time it is
    // asked.
    if (reply.status == 200)
        kept.insert(key, reply);
    return reply;
}

void SimServer::deliver(QTcpSocket *socket, qint64 logId, const SimReply &reply, int delayMs)
{
    // A zero or negative delay uses no timer; the reply goes out at once.
    if (delayMs <= 0) {
        write(socket, logId, reply);
        return;
    }
    QPointer<QTcpSocket> guard(socket);
    // If the socket is gone when the delay ends, the request is logged as Dropped instead of
    // answered.
    QTimer::singleShot(delayMs, Qt::PreciseTimer, this, [this, guard, logId, reply] {
        if (guard)
            write(guard, logId, reply);
        else
            m_log.finished(logId, RequestLog::Outcome::Dropped);
    });
}

void SimServer::write(QTcpSocket *socket, qint64 logId, const SimReply &reply)
{
    // The HTTP/1.1 head is written by hand, with Content-Length equal to the body size.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        head += "Content-Type: " + reply.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    socket->write(head);
    socket->write(reply.body);
    // Id 0 marks replies that are not logged: control calls and unroutable requests.
    if (logId <= 0)
        return;
    m_log.answered(logId, reply.status, QDateTime::currentMSecsSinceEpoch());
    // If the socket has already handed everything to the system, the reply counts as sent at once.
    if (socket->bytesToWrite() == 0) {
        m_log.sent(logId);
        return;
    }
    // A large body leaves in pieces, as the client reads it.
    auto drained = std::make_shared<QMetaObject::Connection>();
    *drained = connect(socket, &QIODevice::bytesWritten, this, [this, socket, logId, drained] {
        if (socket->bytesToWrite() > 0)
            return;
        m_log.sent(logId);
        disconnect(*drained);
    });
}

} // namespace storesim
