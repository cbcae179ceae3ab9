#pragma once
// How every request to the store server is formed and how its answers are read: the address
// "http://<host>/datasnap/rest/tvesmar/<function>/<banco>[<suffix>]", the "authorization" header,
// JSON bodies sent as UTF-8 text, and replies decoded by their charset (else ISO-8859-1) and
// parsed as JSON. The status code is not looked at here: callers that care read it themselves.
// Nothing is retried.

#include "platform/http_client.h"
#include "platform/json.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <nlohmann/json.hpp>
#include <optional>

namespace StoreServer {

// Time limit of the reads that have one (open comandas, their items, fingerprints).
constexpr qint64 kReadTimeoutMillis = 15000;

enum class Route {
    Database,   // /datasnap/rest/tvesmar/<function>/<banco>
    Employees,  // /datasnap/rest/vesmar/<function>/<banco>
    Root,       // /datasnap/rest/tvesmar/<function>, no database segment
};

// The request address. `suffix` follows the database segment, each "/" in it starting a segment
// ("/COD_TIPO_PROD in (0,4)", "/12", "/0/12/3", "/"). Every segment is percent-encoded on its own
// as UTF-8: a space becomes %20, and "?", "#", "%" and anything else a path segment cannot hold
// are encoded too, so no text inside a segment can end the path or start a query; ' ( ) , = * and
// the other characters a path segment allows stay as they are.
QUrl address(const QString &function, const QString &suffix = {}, Route route = Route::Database);
// The same with the segments after the database segment given one by one: a "/" inside one of
// them is encoded as well. An empty last segment gives the trailing "/".
QUrl addressOfSegments(const QString &function, const QStringList &segments, Route route = Route::Database);

// The headers of every store-server request.
platform::HttpHeaders headers();

inline const QByteArray kTextBody = QByteArrayLiteral("text/plain; charset=utf-8");

QCoro::Task<platform::HttpResponse> get(QUrl url, std::optional<qint64> timeoutMillis = std::nullopt);
QCoro::Task<platform::HttpResponse> post(QUrl url, nlohmann::ordered_json body,
                                         std::optional<qint64> timeoutMillis = std::nullopt,
                                         QByteArray contentType = kTextBody);

// The reply's body as JSON. Throws platform::FormatError when it is not JSON (an HTML error page).
platform::JsonValue parseReply(const platform::HttpResponse &response);

// The reply's body as UTF-8 JSON text for the row readers (rules::readAll, rules::readRows):
// decoded by the charset its content type names, else as ISO-8859-1, the same text that
// HttpResponse::text() gives, but without going through a QString when the body is UTF-8
// already (or plain ASCII).
platform::JsonBytes replyJson(const platform::HttpResponse &response);

} // namespace StoreServer
