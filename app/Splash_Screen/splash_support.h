#pragma once
// The few things the start-up screen needs from the window around it: opening the home screen
// past the double-tap guard and the root message bar. (Bundled pictures: platform/app_context.h.)

#include <QString>

class QWidget;

namespace splash_support {

// Slides InitScreen in over the start-up screen `context`, skipping the 600 ms guard: the home
// screen must open even when the previous push was a moment ago.
void pushHome(QWidget *context);
// The root message bar (the window's own when the root has none attached): `text` for `millis`.
void showMessageBar(QWidget *context, const QString &text, qint64 millis);

} // namespace splash_support
