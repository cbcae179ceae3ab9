#include "Widgets/screen_size.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

// The application fills its window, so the window is the "screen" it lays out for. Before the
// widget sits in a window that has a size, the screen it will appear on stands in.
QSizeF sizeFor(QWidget *context)
{
    if (context) {
        const QWidget *window = context->window();
        if (window && !window->size().isEmpty())
            return window->size();
        if (QScreen *screen = context->screen())
            return screen->size();
    }
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->size();
    return {};
}

} // namespace

double ScreenSize::getWidth(QWidget *context)
{
    return sizeFor(context).width();
}

double ScreenSize::getHeight(QWidget *context)
{
    return sizeFor(context).height();
}

double ScreenSize::layoutScale(double width, double height)
{
    return std::clamp(std::min(width / 1366.0, height / 768.0), 0.55, 1.0);
}

double ScreenSize::layoutScale(QWidget *context)
{
    return layoutScale(getWidth(context), getHeight(context));
}
