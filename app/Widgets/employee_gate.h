#pragma once
// The identification that comes before opening a comanda when the options ask for it: always
// through the dialog when "vendedorSempre" is on, else only while nobody is identified.

#include <QCoroTask>

class QWidget;

namespace EmployeeGate {

// True when the comanda may be opened: an employee was identified (or already was). A cancelled
// dialog (the flag is then cleared), a dismissed one, or one closed by a scanned comanda card all
// give false, so the opener opens nothing.
QCoro::Task<bool> ask(QWidget *context);

} // namespace EmployeeGate
