/*
 * Fetches the store's configuration rows and this terminal's comanda-number range from the store
 * server and keeps them in ConfigService's statics. retornaConfigs and retornaConfig each make one
 * GET. The range goes through setFaixa, where parseBound makes a non-integer bound throw
 * FormatError before anything changes.
 */
#include "core/services/config_service.h"

#include "core/services/store_server.h"
#include "mapClass/pre_config.h"
#include "platform/console.h"
#include "platform/errors.h"

namespace {

qint64 parseBound(const QString &text)
{
    bool ok = false;
    // Empty text, a sign-only text or a value past the 64-bit range also leave ok false, so "" or
    // "9999999999999999999" throw.
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        throw platform::FormatError(QStringLiteral("Faixa de comandas não é um número inteiro: \"%1\"").arg(text));
    return value;
}

} // namespace

QCoro::Task<> ConfigService::retornaConfigs()
{
    const auto response = co_await StoreServer::get(StoreServer::address(QStringLiteral("func_GetConfiguracao"), QStringLiteral("/*")));
    const auto rows = rules::readAll<Configs>(StoreServer::replyJson(response));
    if (!rows.empty())
        configs = rows.back();
}

QCoro::Task<> ConfigService::retornaConfig()
{
    const auto response = co_await StoreServer::get(StoreServer::address(QStringLiteral("func_GetConfigMobile")));
    const auto rows = rules::readAll<PreConfig>(StoreServer::replyJson(response));
    // Unlike retornaConfigs, an empty answer is an error here: without a row there is no range to
    // take.
    if (rows.empty())
        throw platform::AppError(QStringLiteral("func_GetConfigMobile não devolveu nenhuma configuração"));
    setFaixa(*rows.front());
}

void ConfigService::setFaixa(const PreConfig &row)
{
    // Both bounds are checked before either changes, so a bad answer never leaves half a range.
    const qint64 first = parseBound(row.faixaInicial);
    const qint64 last = parseBound(row.faixaFinal);
    faixaInicial = first;
    faixaFinal = last;
    platform::console(QStringLiteral("segue a faixa inicial %1 e final %2").arg(first).arg(last));
}
