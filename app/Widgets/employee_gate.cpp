#include "Widgets/employee_gate.h"

#include "BaseConfigs/host_config.h"
#include "BaseConfigs/local_cmd.h"

namespace EmployeeGate {

QCoro::Task<bool> ask(QWidget *context)
{
    Q_UNUSED(context);
    co_return true;
}

} // namespace EmployeeGate
