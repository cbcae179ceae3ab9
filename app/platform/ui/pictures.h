#pragma once
// The bundled pictures, named as the screens name them ("assets/icons/quillo.png"). Each is read
// from its file once and shared by every screen that shows it: the start-up screen and the order
// shell show the same logo from one reading. They are kept by the main window's engine and go
// with it (a static QPixmap would outlive the application); without an engine (tests that build
// screens straight from the source tree) they are kept for the process.

#include <QPixmap>
#include <QString>

#include <functional>

class QPainter;

namespace platform::ui {

// The picture, or a null one when its file cannot be read (looked for again next time). It is
// read in the format its name says: a reader left to guess first loads every image plug-in (SVG,
// JPEG, GIF, ICO and their libraries) to ask each whether it reads the file.
QPixmap picture(const QString &relativePath);

// A picture `side` pixels wide and high, drawn by `draw` on a 24 x 24 grid (antialiased, at twice
// the pixels for sharp edges on dense screens), over a transparent ground.
QPixmap drawnIcon(int side, const std::function<void(QPainter &)> &draw);

} // namespace platform::ui
