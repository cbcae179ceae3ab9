#pragma once
// The small pictures of the consumed-items screen and its printer dialogs, drawn here rather than
// loaded, so they follow any size and colour: a service bell, a printer, a printer struck
// through, a check mark and a bin.

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace cmd_icons {

QPixmap bell(int side, const QColor &color);
QPixmap printer(int side, const QColor &color);
QPixmap printerOff(int side, const QColor &color);
// A printer with a list beside it: choosing among printers.
QPixmap printerChoice(int side, const QColor &color);
QPixmap check(int side, const QColor &color);
QPixmap bin(int side, const QColor &color);

} // namespace cmd_icons
