#pragma once
// The employee identification dialog: typed code, badge or fingerprint. The badge slot itself is
// in BaseConfigs/login_hook.h so that the widget-free scan routing can reach it.

#include "BaseConfigs/login_hook.h"

#include <QCoroTask>
#include <QIcon>
#include <QString>

class QWidget;

namespace LoginModule {

// Opens the identification dialog over the screen of `context`. Gives the identified employee's
// code as decimal text once the dialog has closed, or "" when nobody was identified in it
// (cancelled, dismissed, or closed by a comanda card). Only "Cancelar" sets
// LocalCmd::loginCancelado; openers open a comanda only on a non-empty answer.
QCoro::Task<QString> indFunc(QWidget *context);

// FuncInfo::codFunc as text at once when someone is identified; otherwise indFunc.
QCoro::Task<QString> ensureFunc(QWidget *context);

// The fingerprint button drawn at the end of a code field, `size` pixels square.
QIcon fingerprintIcon(int size);

} // namespace LoginModule
