#include "core/services/store_server.h"

#include "BaseConfigs/host_config.h"

namespace StoreServer {

QUrl address(const QString &function, const QString &suffix, Route route)
{
    QString text = QStringLiteral("http://") + HostConfig::hostname;
    text += route == Route::Employees ? QStringLiteral("/datasnap/rest/vesmar/") : QStringLiteral("/datasnap/rest/tvesmar/");
    text += function;
    if (route != Route::Root)
        text += QLatin1Char('/') + HostConfig::banco;
    text += suffix;
    // Tolerant parsing encodes what a path cannot hold (a space becomes %20) and keeps the
    // sub-delimiters the server's filters are written with.
    return QUrl(text, QUrl::TolerantMode);
}

platform::HttpHeaders headers()
{
    return {{QByteArrayLiteral("authorization"), HostConfig::auth().toLatin1()}};
}

QCoro::Task<platform::HttpResponse> get(QUrl url, std::optional<qint64> timeoutMillis)
{
    co_return co_await platform::HttpClient::instance().get(std::move(url), headers(), timeoutMillis);
}

QCoro::Task<platform::HttpResponse> post(QUrl url, nlohmann::ordered_json body, std::optional<qint64> timeoutMillis,
                                         QByteArray contentType)
{
    co_return co_await platform::HttpClient::instance().post(std::move(url), headers(), platform::toCompactJson(body),
                                                             std::move(contentType), timeoutMillis);
}

platform::JsonValue parseReply(const platform::HttpResponse &response)
{
    return platform::parseJson(response.text());
}

} // namespace StoreServer
