/*
 * Decides whether a comanda number lies within this terminal's configured range and shows the
 * refusal in a message box; verifyCmd checks the current number and sets it back to 0 through the
 * order state when refused.
 */
#include "BaseConfigs/verify_cmd.h"

#include "BaseConfigs/local_cmd.h"
#include "core/services/config_service.h"

namespace {

// The decision alone: the message to show, or an empty text when the number is accepted.
QString refusal(qint64 numero)
{
    // Zero and negative numbers are refused before the range is looked at.
    if (numero <= 0)
        return QStringLiteral("Comanda inválida.");
    // Both bounds are inclusive: with a range of 100 to 200, both 100 and 200 pass and 201 is
    // refused.
    if (numero >= ConfigService::faixaInicial && numero <= ConfigService::faixaFinal)
        return QString();
    return QStringLiteral("Comanda fora de intervalo.\nSeu intervalo de comanda atual é: %1 a %2")
        .arg(ConfigService::faixaInicial)
        .arg(ConfigService::faixaFinal);
}

} // namespace

QCoro::Task<bool> VerifyCmd::verifyCmd(platform::ModalContext &context)
{
    if (!refuses(context, LocalCmd::numComanda))
        co_return false;
    OrderState::current().refuseNumber();
    co_return true;
}

bool VerifyCmd::refuses(platform::ModalContext &context, qint64 numero)
{
    const QString message = refusal(numero);
    if (message.isEmpty())
        return false;
    context.showMessageBox(message);
    return true;
}
