#pragma once
// A finger for screen tests on the offscreen platform: one touch screen, and taps, long presses,
// drags and flicks made of touch events at positions of a widget, as the platform delivers them
// from a real touch screen.
//
// Register the touch screen (touchscreen::device()) before the screens are built: a list built
// while no touch screen exists takes left-button drags instead of the touch gesture.

#include <QPointingDevice>
#include <QTest>
#include <QWidget>
#include <functional>

namespace touchscreen {

inline QPointingDevice *device()
{
    static QPointingDevice *screen = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    return screen;
}

// The events go to the widget's window, which has a native window to receive them; a child
// widget has none, and Qt then looks for the window by position alone.
inline void press(QWidget *widget, QPoint at)
{
    QWidget *window = widget->window();
    QTest::touchEvent(window, device()).press(0, widget->mapTo(window, at), window);
}

inline void moveTo(QWidget *widget, QPoint at)
{
    QWidget *window = widget->window();
    QTest::touchEvent(window, device()).move(0, widget->mapTo(window, at), window);
}

inline void release(QWidget *widget, QPoint at)
{
    QWidget *window = widget->window();
    QTest::touchEvent(window, device()).release(0, widget->mapTo(window, at), window);
}

// Down and up again at once, without moving.
inline void tap(QWidget *widget, QPoint at)
{
    press(widget, at);
    QTest::qWait(10);
    release(widget, at);
}

// Down, held still while `hold` runs (for a manual clock: advance it), then up.
inline void longPress(QWidget *widget, QPoint at, const std::function<void()> &hold)
{
    press(widget, at);
    hold();
    release(widget, at);
}

// The finger slides from `from` to `to` in `steps` moves `stepMillis` apart, rests `restMillis`
// and is lifted where it stopped.
inline void slide(QWidget *widget, QPoint from, QPoint to, int steps, int stepMillis, int restMillis)
{
    press(widget, from);
    for (int i = 1; i <= steps; ++i) {
        QTest::qWait(stepMillis);
        moveTo(widget, from + (to - from) * i / steps);
    }
    if (restMillis > 0)
        QTest::qWait(restMillis);
    release(widget, to);
}

// A slow slide that rests before it is lifted: the list follows and does not fly on.
inline void drag(QWidget *widget, QPoint from, QPoint to, int steps = 10, int stepMillis = 20)
{
    slide(widget, from, to, steps, stepMillis, 300);
}

// A quick swipe lifted while still moving: the list flies on.
inline void flick(QWidget *widget, QPoint from, QPoint to, int steps = 6, int stepMillis = 8)
{
    slide(widget, from, to, steps, stepMillis, 0);
}

} // namespace touchscreen
