#pragma once
// The screens' side of OrderRoutes: the product and add-product screens, the employee
// identification, the window's message bar and the scan and fingerprint dialogs.

#include "core/order_routes.h"

class QWidget;

namespace OrderRoutesUi {

// Installs the screens' routes unless they already are. The order shell calls it when it is made.
void install();

// The fingerprint picture of the capture dialog, `size` pixels square.
QWidget *fingerprintIcon(int size);

} // namespace OrderRoutesUi
