/*
 * Handles a scanned badge. A code that normalises to one starting with "V" is looked up remotely,
 * and a match becomes the current employee in FuncInfo. A busy flag allows one lookup at a time,
 * and repeats within two seconds are dropped.
 */
#include "core/services/barcode_login_service.h"

#include "BaseConfigs/func_info.h"
#include "BaseConfigs/host_config.h"
#include "core/services/func_login_remote.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace {

// Clears ocupado when tryLogin's frame ends, whether it returns, throws or is destroyed while
// suspended.
struct ClearBusy
{
    ~ClearBusy() { BarcodeLoginService::ocupado = false; }
};

} // namespace

QCoro::Task<std::optional<QString>> BarcodeLoginService::tryLogin(QString code)
{
    const QString normalized = FuncLoginRemote::normalize(code, false);
    if (normalized.isEmpty() || !normalized.startsWith(u'V'))
        co_return std::nullopt;
    if (HostConfig::sBio)
        co_return kSomenteBiometria;
    if (!HostConfig::loginCodBarras || ocupado)
        co_return std::nullopt;

    const qint64 now = platform::Clock::instance().monotonicMillis();
    // For example, the same badge at 10000 ms and again at 11500 ms is dropped (1500 < 2000); at
    // 12000 ms it is looked up again.
    if (normalized == ultimoCodigo && ultimaLeitura && now - *ultimaLeitura < kRepeatWindowMillis)
        co_return std::nullopt;

    ocupado = true;
    ClearBusy clearBusy;
    ultimoCodigo = normalized;
    ultimaLeitura = now;
    const FuncLoginResult result = co_await FuncLoginRemote::fetchByBarcode(normalized);
    if (!result.login)
        co_return result.erro.value_or(FuncLoginRemote::kNaoIdentificado);

    const Login &login = *result.login;
    bool isInt = false;
    const int parsed = login.codFunc.toInt(&isInt);
    // A non-integer code keeps the previous numeric codFunc, though the shown name is still
    // updated.
    FuncInfo::update(isInt ? parsed : FuncInfo::codFunc, login.codFunc + QLatin1Char('-') + login.nome);
    platform::console(QStringLiteral("[BarcodeLogin] Vendedor identificado: ") + QString::number(FuncInfo::codFunc)
                      + QStringLiteral(" - ") + FuncInfo::nomeFunc);
    co_return std::nullopt;
}
