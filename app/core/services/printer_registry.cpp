/*
 * Builds the printer-registry requests. retornaImp reads on the Root route, and both postImp
 * overloads shape one JSON object that write wraps in a one-element array and posts to
 * func_PostImpressoras. Neither helper looks at the status code: only the body decides the result.
 */
#include "core/services/printer_registry.h"

#include "core/services/print_routing.h"
#include "core/services/server_codes.h"
#include "core/services/store_server.h"
#include "platform/async.h"

using nlohmann::ordered_json;

namespace {

// Works for any Record that rules::readAll can build; the reply is decoded by its charset through
// replyJson before the rows are read.
template<typename Record>
QCoro::Task<RecordList<Record>> read(QUrl url)
{
    const auto response = co_await StoreServer::get(std::move(url));
    co_return rules::readAll<Record>(StoreServer::replyJson(response));
}

QCoro::Task<bool> write(ordered_json row)
{
    platform::checkEffect(QStringLiteral("func_PostImpressoras"));
    ordered_json body = ordered_json::array();
    body.push_back(std::move(row));
    const QUrl url = StoreServer::address(QStringLiteral("func_PostImpressoras"));
    const auto response = co_await StoreServer::post(url, std::move(body));
    // A body equal to kSucesso is the only success. Any other text gives false, including the same
    // JSON with other spacing.
    co_return response.text() == PrintRouting::kSucesso;
}

} // namespace

QCoro::Task<RecordList<Imp>> PrinterRegistry::retornaImp()
{
    QUrl url = StoreServer::address(QStringLiteral("func_GetImpressorasWindows"), QString(), StoreServer::Route::Root);
    co_return co_await read<Imp>(std::move(url));
}

QCoro::Task<bool> PrinterRegistry::postImp(ImpRegistro registro)
{
    ordered_json row = ordered_json::object();
    row["DESCRICAO"] = registro.descricao.toStdString();
    row["PORTA_IMPRESSAO"] = registro.portaImpressao.toStdString();
    co_return co_await write(std::move(row));
}

QCoro::Task<bool> PrinterRegistry::postImp(ImpCad imp)
{
    // The code is checked before the row is built, so a code with a non-digit throws and nothing
    // is posted. The registration overload carries no code to check.
    if (!ServerCodes::isCode(imp.codImp))
        throw InvalidCodeError(imp.codImp);
    ordered_json row = ordered_json::object();
    row["COD_IMP"] = imp.codImp.toStdString();
    row["DESCRICAO"] = imp.descricao.toStdString();
    row["PORTA_IMPRESSAO"] = imp.portaImpressao.toStdString();
    row["COLUNAS"] = imp.colunas.toStdString();
    row["ESP_RODAPE"] = imp.espRodape.toStdString();
    row["FONTE_NOME"] = imp.fonteNome.toStdString();
    row["FONTE_TAMANHO"] = imp.fonteTamanho.toStdString();
    row["FONTE_ESTILO"] = imp.fonteEstilo.toStdString();
    co_return co_await write(std::move(row));
}
