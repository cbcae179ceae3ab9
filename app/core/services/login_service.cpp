/*
 * Sends the employee code and password as a JSON object to the store server's login function and
 * maps the reply to one of the four answers. Only a long reply with status 200 is parsed as rows.
 */
#include "core/services/login_service.h"

#include "core/services/store_server.h"
#include "mapClass/login.h"

QCoro::Task<QString> LoginService::loginAuth(QString codFunc, QString senha)
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["cod_func"] = platform::utf8(codFunc);
    body["senha"] = platform::utf8(senha);
    const QUrl url = StoreServer::address(QStringLiteral("func_LoginFunc"));
    const platform::HttpResponse response = co_await StoreServer::post(url, std::move(body));

    // The length test comes before the status test: a short error page is "wrong password" too.
    const QString text = response.text();
    if (text == QLatin1String("[]") || text.size() < kMinimumRowLength)
        co_return kIncorretos;
    if (response.status != 200)
        co_return QString();

    // Only the first row's chkSangrias decides: "T" authorises, and any other value or an empty
    // list refuses.
    const RecordList<Login> rows = rules::readAll<Login>(StoreServer::parseReply(response));
    if (!rows.empty() && rows.front()->chkSangrias == QLatin1String("T"))
        co_return kAutorizado;
    co_return kNaoAutorizado;
}
