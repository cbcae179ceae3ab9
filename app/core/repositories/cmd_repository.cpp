/*
 * Two reads for comandas: the open ones in this terminal's configured number range, which replace
 * comandasList, and the items of one comanda, which go to the caller without being stored.
 */
#include "core/repositories/cmd_repository.h"

#include "core/services/config_service.h"
#include "core/services/store_server.h"

QCoro::Task<RecordSnapshot<Comanda>> CmdRepository::retornaJson()
{
    // For example, faixaInicial 100 and faixaFinal 199 ask for NUM_COMANDA between 100 and 199,
    // both ends included.
    const QString filter = QStringLiteral("/cmd_nota.NUM_COMANDA between %1 and %2").arg(ConfigService::faixaInicial).arg(ConfigService::faixaFinal);
    const auto response = co_await StoreServer::get(StoreServer::address(QStringLiteral("func_MostrarComandasAbertas"), filter),
                                                    StoreServer::kReadTimeoutMillis);
    RecordList<Comanda> rows = rules::readAll<Comanda>(StoreServer::replyJson(response));
    comandasList.replace(std::move(rows));
    co_return comandasList.snapshot();
}

QCoro::Task<RecordList<CmdProds>> CmdRepository::retornaJsonp(qint64 numComanda)
{
    const auto response = co_await StoreServer::get(
        StoreServer::address(QStringLiteral("func_MostrarComandasItens"), QLatin1Char('/') + QString::number(numComanda)),
        StoreServer::kReadTimeoutMillis);
    co_return rules::readAll<CmdProds>(StoreServer::replyJson(response));
}
