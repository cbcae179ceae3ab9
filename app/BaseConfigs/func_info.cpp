/*
 * Records the identified employee, then bumps a shared counter so listeners redraw only after both
 * fields are set.
 */
#include "BaseConfigs/func_info.h"

void FuncChangeNotifier::increment()
{
    ++m_value;
    emit changed(m_value);
}

FuncChangeNotifier &FuncInfo::changeNotifier()
{
    static FuncChangeNotifier notifier;
    return notifier;
}

void FuncInfo::update(int code, const QString &label)
{
    codFunc = code;
    nomeFunc = label;
    changeNotifier().increment();
}
