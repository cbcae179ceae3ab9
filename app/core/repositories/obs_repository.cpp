/*
 * Fetches the active observation presets that have a department, logs the HTTP status and returns
 * the rows without storing them.
 */
#include "core/repositories/obs_repository.h"

#include "core/services/store_server.h"
#include "platform/console.h"

QCoro::Task<RecordList<Pre_obs>> ObsRepository::retornaObs()
{
    const auto response = co_await StoreServer::get(StoreServer::address(
        QStringLiteral("func_GetObservacoes"), QStringLiteral("/ID_DEPARTAMENTO IS NOT NULL and (CHK_ATIVO='T' or CHK_ATIVO is null)")));
    platform::console(QString::number(response.status));
    co_return rules::readAll<Pre_obs>(StoreServer::replyJson(response));
}
