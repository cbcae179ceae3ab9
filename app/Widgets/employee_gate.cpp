#include "Widgets/employee_gate.h"

#include "BaseConfigs/host_config.h"
#include "BaseConfigs/local_cmd.h"
#include "Widgets/login_module.h"

namespace EmployeeGate {

QCoro::Task<bool> ask(QWidget *context)
{
    QString code;
    if (HostConfig::vendedorSempre)
        code = co_await LoginModule::indFunc(context);
    else
        code = co_await LoginModule::ensureFunc(context);
    if (LocalCmd::loginCancelado) {
        LocalCmd::loginCancelado = false;
        co_return false;
    }
    // Dismissed, or closed by a comanda card: nobody was identified for this opening.
    co_return !code.isEmpty();
}

} // namespace EmployeeGate
