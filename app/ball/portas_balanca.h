#pragma once
// The port names the scale settings offer: what the system lists, then the character devices
// named in QUILLO_EXTRA_SERIAL_PORTS (":"-separated), each once. libserialport never lists
// pseudo-terminals, so a simulated scale on a pty reaches the list only that way; tests replace
// the system's lister instead.

#include <QStringList>
#include <functional>

namespace portas_balanca {

using Lister = std::function<QStringList()>;

// The ports present now.
QStringList listar();

// Replaces the system's lister (tests); an empty one puts listarPortasSeriais back.
void setLister(Lister lister);

} // namespace portas_balanca
