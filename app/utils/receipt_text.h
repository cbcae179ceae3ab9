#pragma once
// Text as the receipt printers take it, for the receipt layouts and the printer stand-ins alike.
// Columns count characters as a reader sees them (graphemes), after NFC.

#include <QString>

namespace receipt {

// A server text made fit to print: control characters (C0, DEL, C1) become blanks, then NFC. A
// control character would break a line or send the printer a command.
QString printable(const QString &s);
// Characters (graphemes) of a cleaned text, its first n of them and its last n.
int columns(const QString &s);
QString firstColumns(const QString &s, int n);
QString lastColumns(const QString &s, int n);

} // namespace receipt
