#pragma once

class QWidget;

// Switches a top-level window between full screen (frameless, over the whole monitor less one
// pixel of height) and the ordinary framed 1280 x 799 window centred on its monitor.
// A null window does nothing.
void ApplyWindowMode(QWidget *window, bool fullScreen);
