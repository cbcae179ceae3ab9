#pragma once
// Finger use of the touch terminal. Lists follow the finger and flick; a press is told apart as a
// tap, a long press or a drag by where the press itself went, never by where the cursor is (a tap
// does not move the cursor on every platform).
//
// Qt's touch gesture alone is not enough: item views still get mouse events made from the touch,
// so a flick ends in a click on whatever card lies under the finger at the end, and a tap that
// stops a flick opens the card it lands on. `Presses` sits in front of the widget and lets only
// real taps reach it.

#include "platform/clock.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

class QAbstractScrollArea;
class QScroller;
class QWidget;

namespace platform::ui::touch {

class Presses;

// Kinetic scrolling of `area` by finger, without overshoot: the touch gesture, and a left-button
// drag too where touch arrives as mouse (no touch screen is reported). Returns the presses of the
// area's viewport, whose taps are the only presses that reach the view.
//
// A finger that lands on a list inside `area` that has something to scroll moves that list
// alone.
//
// A text view whose text can be selected (a QPlainTextEdit or QTextEdit with
// Qt::TextSelectableByMouse, set before this call) scrolls the same way and selects nothing while
// it does; a press held still for selectHoldMillis selects the word under the finger, and the
// finger slid on from there selects on, word by word, without scrolling. A tap clears the
// selection.
Presses *scrollByFinger(QAbstractScrollArea *area);

// How long a press on a text view is held still before it selects.
inline constexpr qint64 selectHoldMillis = 500;

// Whether touch reaches this program as mouse events: no touch screen among the input devices.
bool touchArrivesAsMouse();

// A press that went farther than this from where it began is a drag, not a tap.
int dragDistance();

// The presses of one widget: a press released near where it began, without a long press and
// without the list under it having scrolled, is a tap; anything else reaches the widget as a
// release far outside it, so buttons and item views take no click from it. A press that stops a
// flick of the list under it reaches the widget not at all.
class Presses : public QObject
{
    Q_OBJECT

public:
    // Watches `target`; lives as long as it. Use `of` to share one per widget.
    explicit Presses(QWidget *target);

    // The presses of `target`, made on first use.
    static Presses *of(QWidget *target);

    // A press held this long (on the application clock) without moving is a long press; 0, the
    // default, means none.
    void setHoldMillis(qint64 millis) { m_holdMillis = millis; }

    bool isDown() const { return m_down; }

signals:
    // Where a press began, in the target's coordinates.
    void pressed(QPoint at);
    // A tap, where it was released.
    void tapped(QPoint at);
    // A long press, where it began; no tap follows it.
    void held(QPoint at);
    // The press became a drag or scrolled the list: neither tap nor long press will follow.
    void canceled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cancel();
    bool stopsFlick();
    void releaseOutside(QEvent *original);

    QWidget *m_target;
    QPointer<QScroller> m_scroller;
    platform::Timer m_hold;
    qint64 m_holdMillis = 0;
    QPoint m_at;
    bool m_down = false;
    bool m_spent = false; // moved, scrolled or held: no tap
    bool m_swallow = false; // the press stopped a flick: its release goes nowhere either
    bool m_sending = false;
};

} // namespace platform::ui::touch
