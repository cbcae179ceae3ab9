#pragma once

#include <QPoint>
#include <QSize>

// The main window's size in logical pixels (799, not 800, high).
inline constexpr QSize MainWindowSize(1280, 799);

// The main window's starting origin on a screen of `screen` size: centred, never negative.
inline QPoint CenteredOrigin(const QSize &screen, const QSize &window = MainWindowSize)
{
    const int x = (screen.width() - window.width()) / 2;
    const int y = (screen.height() - window.height()) / 2;
    return QPoint(x < 0 ? 0 : x, y < 0 ? 0 : y);
}
