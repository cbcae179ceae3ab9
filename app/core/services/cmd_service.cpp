/*
 * Sends the comanda changes to the store server: removing an item or the whole comanda, setting
 * the service fee, and changing the table. Each call passes the effect check before posting.
 */
#include "core/services/cmd_service.h"

#include "core/services/store_server.h"
#include "mapClass/record_rules.h"
#include "platform/console.h"
#include "platform/async.h"

using nlohmann::ordered_json;
using platform::utf8;

namespace {

bool firstResultIsSuccess(const platform::JsonValue &answer)
{
    // Success only when "result" is a non-empty array whose first entry is the text "777"; a
    // number 777 or a missing key is a failure.
    const platform::JsonValue *result = answer.find(u"result");
    if (!result || !result->isArray() || result->items().empty())
        return false;
    const platform::JsonValue &first = result->items().front();
    return first.isString() && first.text() == QLatin1String("777");
}

} // namespace

QCoro::Task<QString> CmdService::removeProd(QString autonum, QString codFunCanc, QString documento)
{
    platform::checkEffect(QStringLiteral("func_CancelarComanda"));
    ordered_json item = ordered_json::object();
    // With a documento the item code is not sent at all, and the request cancels the whole
    // comanda; otherwise autonum names the one item.
    if (!documento.isEmpty()) {
        item["cod_fun_canc"] = utf8(codFunCanc);
        item["documento"] = utf8(documento);
    } else {
        item["autonum"] = utf8(autonum);
        item["cod_fun_canc"] = utf8(codFunCanc);
    }
    ordered_json body = ordered_json::array();
    body.push_back(std::move(item));
    const auto response = co_await StoreServer::post(StoreServer::address(QStringLiteral("func_CancelarComanda")), body);
    const platform::JsonValue parsed = StoreServer::parseReply(response);
    // The parsed reply goes through rules::row before being judged; what that rejects reaches the
    // caller instead of a message.
    const platform::JsonValue &answer = rules::row(parsed);
    co_return firstResultIsSuccess(answer) ? QString::fromUtf8("Item excluído com sucesso!")
                                           : QString::fromUtf8("Não foi possivel excluir o produto.");
}

QCoro::Task<> CmdService::addTaxa(QString documento, QString acrescimo)
{
    platform::checkEffect(QStringLiteral("func_AcrescimoComanda"));
    ordered_json body = ordered_json::object();
    body["documento"] = utf8(documento);
    body["acrescimo"] = utf8(acrescimo);
    const auto response = co_await StoreServer::post(StoreServer::address(QStringLiteral("func_AcrescimoComanda")), body);
    // The server's body is not logged: what a store server answers is not ours to copy to the console.
    platform::console(QStringLiteral("[DEBUG TAXA] addTaxa acre=%1 -> status=%2").arg(acrescimo, QString::number(response.status)));
    // The row is read and dropped: the call stays so a reply that rules::row rejects fails this
    // task.
    rules::row(StoreServer::parseReply(response));
}

QCoro::Task<> CmdService::trocaMesa(QString documento, QString mesa)
{
    platform::checkEffect(QStringLiteral("func_AtualizarComanda"));
    ordered_json move = ordered_json::object();
    move["documento"] = utf8(documento);
    move["MESA"] = utf8(mesa);
    ordered_json moved = ordered_json::array();
    moved.push_back(std::move(move));
    // The body is [[{documento, MESA}], []]: the first array holds the header change, the second
    // is empty.
    ordered_json body = ordered_json::array();
    body.push_back(std::move(moved));
    body.push_back(ordered_json::array());
    // The reply is neither parsed nor checked, so only a failed request reaches the caller.
    co_await StoreServer::post(StoreServer::address(QStringLiteral("func_AtualizarComanda")), body);
}
