#include "core/services/store_server.h"

#include "BaseConfigs/host_config.h"

#include <QStringConverter>
#include <QStringDecoder>

namespace StoreServer {

namespace {

// Unreserved characters and those a path segment may hold as they are (sub-delimiters, ":" and
// "@"): the server's filters are written with ' ( ) , = *.
bool keptInSegment(char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("-._~!$&'()*+,;=:@").contains(c);
}

QByteArray encodeSegment(const QString &segment)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char c : segment.toUtf8()) {
        if (keptInSegment(c)) {
            out += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        }
    }
    return out;
}

} // namespace

QUrl address(const QString &function, const QString &suffix, Route route)
{
    // A suffix always starts with its own "/"; what comes before the first one belongs to no segment.
    QStringList segments;
    if (!suffix.isEmpty()) {
        segments = suffix.split(QLatin1Char('/'));
        if (segments.front().isEmpty())
            segments.removeFirst();
    }
    return addressOfSegments(function, segments, route);
}

QUrl addressOfSegments(const QString &function, const QStringList &segments, Route route)
{
    QByteArray path = route == Route::Employees ? QByteArrayLiteral("/datasnap/rest/vesmar/") : QByteArrayLiteral("/datasnap/rest/tvesmar/");
    path += encodeSegment(function);
    if (route != Route::Root)
        path += '/' + encodeSegment(HostConfig::banco);
    for (const QString &segment : segments)
        path += '/' + encodeSegment(segment);
    // Built already encoded and parsed strictly, so nothing in it is taken for a query or a fragment.
    return QUrl::fromEncoded(QByteArrayLiteral("http://") + HostConfig::hostname.toUtf8() + path, QUrl::StrictMode);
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

// Reads the charset as HttpResponse::text() does.
using platform::charsetOf;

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
        // (rare) take its way so they read exactly as before. Whether a body is broken is found
        // by the parser, which checks the UTF-8 anyway.
        const QByteArray &body = response.body;
        if (!body.startsWith("\xEF\xBB\xBF"))
            return platform::JsonBytes(body, [](const QByteArray &bytes) { return QString(QStringDecoder(QStringConverter::Utf8).decode(bytes)).toUtf8(); });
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
