#include "core/services/store_server.h"

#include "BaseConfigs/host_config.h"

#include <QStringConverter>
#include <QStringDecoder>
#include <simdjson.h>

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

namespace {

// The charset named by a content type ("application/json; charset=utf-8"), as HttpResponse::text()
// reads it.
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

// ISO-8859-1 to UTF-8 in one pass; a body of plain ASCII is already both and is not copied.
QByteArray latin1ToUtf8(const QByteArray &body)
{
    qsizetype high = 0;
    for (const char c : body)
        high += static_cast<unsigned char>(c) >> 7;
    if (high == 0)
        return body;
    QByteArray out(body.size() + high, Qt::Uninitialized);
    char *to = out.data();
    for (const char c : body) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            *to++ = c;
        } else {
            *to++ = char(0xC0 | (byte >> 6));
            *to++ = char(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

} // namespace

platform::JsonBytes replyJson(const platform::HttpResponse &response)
{
    const std::optional<QByteArray> charset = charsetOf(response.contentType);
    if (!charset)
        return platform::JsonBytes(latin1ToUtf8(response.body));
    const auto encoding = QStringConverter::encodingForName(charset->constData());
    if (encoding == QStringConverter::Utf8) {
        // The decoder drops a leading byte-order mark and replaces broken sequences; such bodies
        // (rare) take its way so they read exactly as before.
        const QByteArray &body = response.body;
        if (!body.startsWith("\xEF\xBB\xBF") && simdjson::validate_utf8(body.constData(), std::size_t(body.size())))
            return platform::JsonBytes(body);
        return platform::JsonBytes(response.text().toUtf8());
    }
    if (encoding == QStringConverter::Latin1 || !QStringDecoder(charset->constData()).isValid())
        return platform::JsonBytes(latin1ToUtf8(response.body));
    return platform::JsonBytes(response.text().toUtf8());
}

platform::JsonValue parseReply(const platform::HttpResponse &response)
{
    return platform::parseJson(replyJson(response));
}

} // namespace StoreServer
