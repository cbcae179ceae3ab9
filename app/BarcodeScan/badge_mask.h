#pragma once
// An employee badge ("V" and the employee's barcode) authorises removals of items on its own, so
// no console line may show one in full. Every line that quotes a scanned code passes it through
// here first.

#include <QString>

namespace BadgeMask {

// A code that is a badge once blanks, tabs and line breaks are removed (it starts with "V" or
// "v") comes back as "V" followed by one "*" per further character; any other code comes back
// unchanged.
QString mask(const QString &code);

} // namespace BadgeMask
