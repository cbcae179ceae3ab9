#include "platform/http_client.h"

#include "platform/async.h"
#include "platform/errors.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>

namespace platform {

namespace {

HttpClient::Factory &factory()
{
    static HttpClient::Factory f;
    return f;
}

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

} // namespace

QString HttpResponse::text() const
{
    if (const auto charset = charsetOf(contentType)) {
        QStringDecoder decoder(charset->constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromLatin1(body);
}

HttpClient::HttpClient()
    : m_manager(std::make_unique<QNetworkAccessManager>())
{
    // Certificates are checked the platform's normal way; nothing here relaxes it.
    m_manager->setAutoDeleteReplies(false);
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
    auto request = send("GET", std::move(url), std::move(headers), {}, {});
    if (timeoutMillis)
        co_return co_await withTimeout(std::move(request), *timeoutMillis);
    co_return co_await request;
}

QCoro::Task<HttpResponse> HttpClient::post(QUrl url, HttpHeaders headers, QByteArray body, QByteArray contentType,
                                           std::optional<qint64> timeoutMillis)
{
    auto request = send("POST", std::move(url), std::move(headers), std::move(body), std::move(contentType));
    if (timeoutMillis)
        co_return co_await withTimeout(std::move(request), *timeoutMillis);
    co_return co_await request;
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

    std::unique_ptr<QNetworkReply> reply(verb == "GET" ? m_manager->get(request) : m_manager->post(request, body));
    co_await qCoro(reply.get()).waitForFinished();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        throw ConnectionError(QStringLiteral("%1 (%2)").arg(reply->errorString(), url.toDisplayString()));
    }
    HttpResponse response;
    response.status = status.toInt();
    response.body = reply->readAll();
    response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    co_return response;
}

} // namespace platform
