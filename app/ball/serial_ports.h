#pragma once
// The serial ports present on this machine, for the scale settings' list.

#include <QStringList>

// Names in the order the system lists them; empty when they cannot be listed. Listing only:
// libserialport refuses pseudo-terminals, so no I/O goes through it.
QStringList listarPortasSeriais();
