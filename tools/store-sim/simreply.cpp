/*
 * Builds the bodies that handlers and the server send back: JSON values, write results wrapped as
 * {"result":[...]}, and HTML error pages. It also gives the reason phrase used in hand-written
 * status lines.
 */
#include "simreply.h"

namespace storesim {

SimReply jsonReply(const Json &value, int status)
{
    // Invalid UTF-8 in seed data must not take the server down; it goes out replaced.
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return SimReply{status, jsonContentType, QByteArray::fromStdString(text)};
}

SimReply writeReply(const QString &message)
{
    Json result = Json::array();
    result.push_back(message.isEmpty() ? std::string("777") : message.toStdString());
    Json body = Json::object();
    body["result"] = std::move(result);
    return jsonReply(body);
}

SimReply errorPage(int status, const QString &message)
{
    // The title reads like "404 Not Found" and serves as both <title> and <h1>. Only the message
    // is HTML-escaped, because the status and phrase come from code.
    const QString title = QStringLiteral("%1 %2").arg(status).arg(QString::fromLatin1(reasonPhrase(status)));
    const QString page = QStringLiteral("<html><head><title>%1</title></head><body><h1>%1</h1><p>%2</p></body></html>")
                             .arg(title, message.toHtmlEscaped());
    return SimReply{status, QByteArrayLiteral("text/html; charset=utf-8"), page.toUtf8()};
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // Unlisted codes still get a non-empty phrase, so the status line keeps its three parts.
    default: return "Status";
    }
}

} // namespace storesim
