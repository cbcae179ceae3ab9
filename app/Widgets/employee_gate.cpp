#include "Widgets/employee_gate.h"

#include "BaseConfigs/host_config.h"
#include "core/order_state.h"
#include "Widgets/login_module.h"

namespace EmployeeGate {

QCoro::Task<bool> ask(QWidget *context)
{
    // This identification starts now: a cancel left by an earlier one ("Funcionário") is not its.
    OrderState::current().identificationStarted();
    QString code;
    if (HostConfig::vendedorSempre)
        code = co_await LoginModule::indFunc(context);
    else
        code = co_await LoginModule::ensureFunc(context);
    if (OrderState::current().takeCancelled())
        co_return false;
    // Dismissed, or closed by a comanda card: nobody was identified for this opening.
    co_return !code.isEmpty();
}

} // namespace EmployeeGate
