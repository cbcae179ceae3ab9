/*
 * Talks to the store server about printing: the kitchen print of one comanda, the printer and
 * print-list tables, and the creation of the default print list. The replies to the kitchen print
 * and to the list creation are judged by comparing the whole body with fixed texts, so any change
 * of spacing or key order counts as failure. resultText reads the server's message only to word
 * the dialog. The table reads decode with rules::readAll and let their errors reach the caller.
 */
#include "core/services/imp_service.h"

#include "BaseConfigs/host_config.h"
#include "core/services/store_server.h"
#include "platform/errors.h"
#include "platform/async.h"

using nlohmann::ordered_json;

namespace {

const QString kSucesso = QStringLiteral("{\"result\":[\"777\"]}");
const QString kNadaPendente =
    QStringLiteral("{\"result\":[\"Erro ao imprimir cozinha: Nenhum item a imprimir neste documento.\"]}");

// The first element of an answer's "result" when it is a text.
std::optional<QString> resultText(const QString &body)
{
    // Any parse or shape problem gives nullopt, and the dialog keeps its fixed text. Only AppError
    // is caught here; other exceptions go on.
    try {
        const platform::JsonValue answer = platform::parseJson(body);
        const platform::JsonValue *result = answer.isObject() ? answer.find(u"result") : nullptr;
        if (!result || !result->isArray() || result->items().empty() || !result->items().front().isString())
            return std::nullopt;
        return result->items().front().text();
    } catch (const platform::AppError &) {
        return std::nullopt;
    }
}

} // namespace

QCoro::Task<QString> ImpService::impFinalizar(QString numero)
{
    platform::checkEffect(QStringLiteral("func_ImprimirCozinha"));
    bool ok = false;
    // The text is trimmed first, so " 42 " prints comanda 42. "0", "-3" or "abc" give
    // kNadaAImprimir without any request.
    const qint64 comanda = numero.trimmed().toLongLong(&ok);
    if (!ok || comanda < 1)
        co_return kNadaAImprimir;
    // For comanda 42 and list "1" the suffix is "/0/42/1".
    const QString suffix = QStringLiteral("/0/") + QString::number(comanda) + QLatin1Char('/') + HostConfig::lista;
    const auto response = co_await StoreServer::get(StoreServer::address(QStringLiteral("func_ImprimirCozinha"), suffix));
    const QString body = response.text();
    if (body == kSucesso)
        co_return kEnviada;
    // The server's "nothing to print" answer gets the same message as a bad number. Any other
    // body, including a different error text, gives kFalha.
    if (body == kNadaPendente)
        co_return kNadaAImprimir;
    co_return kFalha;
}

QCoro::Task<RecordList<ImpCad>> ImpService::retornaImpCad()
{
    const auto response = co_await StoreServer::get(StoreServer::address(QStringLiteral("func_GetImpressoras")));
    co_return rules::readAll<ImpCad>(StoreServer::parseReply(response));
}

QCoro::Task<RecordList<ImpList>> ImpService::retornaImpList()
{
    const auto response = co_await StoreServer::get(StoreServer::address(QStringLiteral("func_GetListaImpressao")));
    co_return rules::readAll<ImpList>(StoreServer::parseReply(response));
}

QCoro::Task<bool> ImpService::inserirList(platform::ScreenContext &context)
{
    platform::checkEffect(QStringLiteral("func_PostListaImpressao"));
    ordered_json lista = ordered_json::object();
    lista["DESCRICAO"] = "GERAL";
    lista["CHK_ATIVO"] = "T";
    ordered_json body = ordered_json::array();
    body.push_back(std::move(lista));
    // Taken before the await, because only this weak pointer tells afterwards whether the screen
    // behind context still exists.
    const std::weak_ptr<const void> alive = context.lifetime();
    const auto response = co_await StoreServer::post(StoreServer::address(QStringLiteral("func_PostListaImpressao")), body);
    // Only the exact success answer means the list exists; the server's own message says why not.
    const QString text = response.text();
    const bool criada = text == kSucesso;
    QString title = kListaNaoCriada;
    if (criada)
        title = kListaCriada;
    else if (const auto message = resultText(text); message && !message->isEmpty() && *message != QLatin1String("777"))
        title = *message;
    // The screen that asked may have gone meanwhile: then there is nobody to tell.
    if (!alive.expired())
        co_await context.titleDialog(title);
    co_return criada;
}
