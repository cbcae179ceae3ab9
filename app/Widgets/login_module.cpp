#include "Widgets/login_module.h"

#include "BaseConfigs/func_info.h"

namespace LoginModule {

QCoro::Task<QString> indFunc(QWidget *context)
{
    Q_UNUSED(context);
    co_return QString();
}

QCoro::Task<QString> ensureFunc(QWidget *context)
{
    if (FuncInfo::codFunc != 0)
        co_return QString::number(FuncInfo::codFunc);
    co_return co_await indFunc(context);
}

} // namespace LoginModule
