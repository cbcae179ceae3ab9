#include "windowmode.h"

#include "windowsize.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

void ApplyWindowMode(QWidget *window, bool fullScreen)
{
    if (!window)
        return;

    // Changing the frame hides the window; it is shown again below.
    window->setWindowFlag(Qt::FramelessWindowHint, fullScreen);

    // The whole monitor, not its work area.
    const QRect monitor = window->screen() ? window->screen()->geometry() : QRect();
    if (fullScreen) {
        window->setGeometry(monitor.x(), monitor.y(), monitor.width(), monitor.height() - 1);
    } else {
        const QSize size = MainWindowSize;
        const int x = std::max(monitor.left(), monitor.left() + (monitor.width() - size.width()) / 2);
        const int y = std::max(monitor.top(), monitor.top() + (monitor.height() - size.height()) / 2);
        window->move(x, y);
        window->resize(size);
    }
    window->show();
}
