#include "platform/ui/touch.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QEvent>
#include <QGuiApplication>
#include <QInputDevice>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QScroller>
#include <QScrollPrepareEvent>
#include <QScrollerProperties>
#include <QStyleHints>
#include <QTextCursor>
#include <QTextEdit>
#include <QTouchEvent>
#include <QWidget>
#include <utility>

namespace platform::ui::touch {

namespace {

// Set on a scroller while a press is stopping its flick; the press takes it.
const char *const kStoppedFlick = "quilloStoppedFlick";
// The name of a viewport's Flick (it has no meta-object of its own to be found by).
const char *const kFlickName = "quilloFlick";

QScroller *enclosingScroller(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (QScroller::hasScroller(w))
            return QScroller::scroller(w);
    return nullptr;
}

bool moving(const QScroller *scroller)
{
    return scroller && (scroller->state() == QScroller::Dragging || scroller->state() == QScroller::Scrolling);
}

// The release that ends a press without a click: far outside every widget, as Qt's own flick
// gesture sends it.
void sendReleaseOutside(QWidget *target, const QMouseEvent *original)
{
    const QPointF far(-QWIDGETSIZE_MAX, -QWIDGETSIZE_MAX);
    QMouseEvent release(QEvent::MouseButtonRelease, far, far, Qt::LeftButton, Qt::NoButton,
                        original ? original->modifiers() : Qt::NoModifier,
                        original ? original->pointingDevice() : QPointingDevice::primaryPointingDevice());
    QCoreApplication::sendEvent(target, &release);
}

// A list inside this viewport, under `at`, that has something to scroll and follows the finger
// itself.
bool innerListAt(QWidget *viewport, QPoint at)
{
    for (QWidget *w = viewport->childAt(at); w && w != viewport; w = w->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(w);
        if (area && QScroller::hasScroller(area->viewport())
            && (area->verticalScrollBar()->maximum() > 0 || area->horizontalScrollBar()->maximum() > 0))
            return true;
    }
    return false;
}

// One per scrolled viewport: keeps the stopped-flick mark, ends the press of a child (a button, a
// tile) that touch made into mouse once the finger drags the list, as Qt does itself where the
// drag came as mouse, and leaves a finger that lands on a list inside this one to that list (each
// scroller takes the touch, and both would follow it).
class Flick : public QObject
{
public:
    Flick(QWidget *viewport, QScroller *scroller)
        : QObject(viewport)
        , m_viewport(viewport)
    {
        setObjectName(QLatin1String(kFlickName));
        viewport->installEventFilter(this);
        connect(scroller, &QScroller::stateChanged, this, [this, scroller](QScroller::State state) {
            if (state == QScroller::Pressed && m_last == QScroller::Scrolling)
                scroller->setProperty(kStoppedFlick, true);
            else if (state == QScroller::Inactive)
                scroller->setProperty(kStoppedFlick, false);
            if (state == QScroller::Dragging && m_child && m_child != m_viewport) {
                Presses *presses = m_child->findChild<Presses *>(QString(), Qt::FindDirectChildrenOnly);
                if (!presses || presses->isDown())
                    sendReleaseOutside(m_child, nullptr);
                m_child = nullptr;
            }
            m_last = state;
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_viewport && event->type() == QEvent::ScrollPrepare) {
            auto *prepare = static_cast<QScrollPrepareEvent *>(event);
            if (innerListAt(m_viewport, prepare->startPos().toPoint())) {
                prepare->ignore();
                return true;
            }
        }
        if (watched == m_viewport && event->type() == QEvent::TouchBegin) {
            const auto *touch = static_cast<QTouchEvent *>(event);
            if (!touch->points().isEmpty()) {
                const QPoint at = touch->points().first().position().toPoint();
                QWidget *child = m_viewport->childAt(at);
                m_child = child ? child : m_viewport.data();
            }
        }
        return false;
    }

private:
    QPointer<QWidget> m_viewport;
    QPointer<QWidget> m_child;
    QScroller::State m_last = QScroller::Inactive;
};

// The name of a text view's TextSelection.
const char *const kTextSelectionName = "quilloTextSelection";

bool selectsText(const QAbstractScrollArea *area)
{
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(area))
        return plain->textInteractionFlags() & Qt::TextSelectableByMouse;
    if (const auto *rich = qobject_cast<const QTextEdit *>(area))
        return rich->textInteractionFlags() & Qt::TextSelectableByMouse;
    return false;
}

// Selection by finger on a text view. A text view selects as the mouse drags, so a finger that
// scrolls it would select all it passes over: no press of the left button reaches the view. A
// long press selects the word under the finger and takes the focus (for the copy shortcut); while
// that finger slides on, the list stands still and the selection runs from that word to the word
// under the finger. A tap drops the selection.
//
// Its filter must see the events after the viewport's Presses, which decides what a press is:
// Presses is put in front of it.
class TextSelection : public QObject
{
public:
    TextSelection(QAbstractScrollArea *area, Presses *presses)
        : QObject(area->viewport())
        , m_area(area)
        , m_viewport(area->viewport())
    {
        setObjectName(QLatin1String(kTextSelectionName));
        m_viewport->installEventFilter(this);
        // The filter installed last sees events first; installed again, it counts as the last.
        m_viewport->installEventFilter(presses);
        presses->setHoldMillis(selectHoldMillis);
        connect(presses, &Presses::pressed, this, [this] { m_selecting = false; });
        connect(presses, &Presses::held, this, [this](QPoint at) { select(at); });
        connect(presses, &Presses::tapped, this, [this] {
            QTextCursor cursor = textCursor();
            cursor.clearSelection();
            setTextCursor(cursor);
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_viewport)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        case QEvent::MouseMove: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (!(mouse->buttons() & Qt::LeftButton))
                return false;
            if (m_selecting)
                extendTo(mouse->position().toPoint());
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                m_selecting = false;
            return false;
        default:
            return false;
        }
    }

private:
    QTextCursor cursorAt(QPoint at) const
    {
        if (auto *plain = qobject_cast<QPlainTextEdit *>(m_area.data()))
            return plain->cursorForPosition(at);
        if (auto *rich = qobject_cast<QTextEdit *>(m_area.data()))
            return rich->cursorForPosition(at);
        return {};
    }

    QTextCursor textCursor() const
    {
        if (auto *plain = qobject_cast<QPlainTextEdit *>(m_area.data()))
            return plain->textCursor();
        if (auto *rich = qobject_cast<QTextEdit *>(m_area.data()))
            return rich->textCursor();
        return {};
    }

    void setTextCursor(const QTextCursor &cursor)
    {
        if (auto *plain = qobject_cast<QPlainTextEdit *>(m_area.data()))
            plain->setTextCursor(cursor);
        else if (auto *rich = qobject_cast<QTextEdit *>(m_area.data()))
            rich->setTextCursor(cursor);
    }

    void select(QPoint at)
    {
        if (!m_area)
            return;
        // The finger that now selects scrolls nothing: neither this view nor a list around it,
        // whose scroller took the press as well.
        for (QWidget *w = m_viewport; w; w = w->parentWidget()) {
            if (QScroller::hasScroller(w))
                QScroller::scroller(w)->stop();
        }
        QTextCursor word = cursorAt(at);
        word.select(QTextCursor::WordUnderCursor);
        m_wordStart = word.selectionStart();
        m_wordEnd = word.selectionEnd();
        setTextCursor(word);
        m_area->setFocus(Qt::MouseFocusReason);
        m_selecting = true;
    }

    void extendTo(QPoint at)
    {
        QTextCursor cursor = cursorAt(at);
        const int to = cursor.position();
        const bool forwards = to >= m_wordStart;
        cursor.movePosition(forwards ? QTextCursor::EndOfWord : QTextCursor::StartOfWord);
        const int end = forwards ? qMax(cursor.position(), m_wordEnd) : cursor.position();
        cursor.setPosition(forwards ? m_wordStart : m_wordEnd);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
    }

    QPointer<QAbstractScrollArea> m_area;
    QWidget *m_viewport;
    bool m_selecting = false;
    int m_wordStart = 0;
    int m_wordEnd = 0;
};

} // namespace

bool touchArrivesAsMouse()
{
    for (const QInputDevice *device : QInputDevice::devices())
        if (device->type() == QInputDevice::DeviceType::TouchScreen)
            return false;
    return true;
}

int dragDistance()
{
    return QGuiApplication::styleHints()->startDragDistance();
}

Presses *scrollByFinger(QAbstractScrollArea *area)
{
    QWidget *viewport = area->viewport();
    if (auto *view = qobject_cast<QAbstractItemView *>(area)) {
        // The scroller moves the view by pixels; item steps would make it jump.
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    }
    // A scroller takes one gesture: the touch one where touch comes as touch, the left-button one
    // where it comes as mouse.
    QScroller::grabGesture(viewport, touchArrivesAsMouse() ? QScroller::LeftMouseButtonGesture : QScroller::TouchGesture);
    QScroller *scroller = QScroller::scroller(viewport);
    QScrollerProperties properties = scroller->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    properties.setScrollMetric(QScrollerProperties::OvershootDragResistanceFactor, 0.0);
    properties.setScrollMetric(QScrollerProperties::OvershootScrollDistanceFactor, 0.0);
    scroller->setScrollerProperties(properties);
    if (!viewport->findChild<QObject *>(QLatin1String(kFlickName), Qt::FindDirectChildrenOnly))
        new Flick(viewport, scroller);
    Presses *presses = Presses::of(viewport);
    if (selectsText(area) && !viewport->findChild<QObject *>(QLatin1String(kTextSelectionName), Qt::FindDirectChildrenOnly))
        new TextSelection(area, presses);
    return presses;
}

Presses::Presses(QWidget *target)
    : QObject(target)
    , m_target(target)
{
    target->installEventFilter(this);
}

Presses *Presses::of(QWidget *target)
{
    if (auto *presses = target->findChild<Presses *>(QString(), Qt::FindDirectChildrenOnly))
        return presses;
    return new Presses(target);
}

bool Presses::stopsFlick()
{
    for (QWidget *w = m_target; w; w = w->parentWidget()) {
        if (!QScroller::hasScroller(w))
            continue;
        QScroller *scroller = QScroller::scroller(w);
        if (scroller->property(kStoppedFlick).toBool()) {
            scroller->setProperty(kStoppedFlick, false);
            return true;
        }
    }
    return false;
}

void Presses::cancel()
{
    if (m_spent)
        return;
    m_spent = true;
    m_hold.stop();
    emit canceled();
}

void Presses::releaseOutside(QEvent *original)
{
    m_sending = true;
    sendReleaseOutside(m_target, static_cast<QMouseEvent *>(original));
    m_sending = false;
}

bool Presses::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_target || m_sending)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (stopsFlick()) {
            m_swallow = true;
            return true;
        }
        m_down = true;
        m_spent = false;
        m_at = mouse->position().toPoint();
        m_scroller = enclosingScroller(m_target);
        // Told first, so that the widget can choose whether this press may become a long one.
        emit pressed(m_at);
        if (m_down && m_holdMillis > 0) {
            m_hold.start(m_holdMillis, false, [this] {
                if (!m_down || m_spent)
                    return;
                if (moving(m_scroller)) {
                    cancel();
                    return;
                }
                m_spent = true;
                emit held(m_at);
            });
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            // Two quick taps are two taps: an item view would take the second for a double click
            // and give no click for it.
            QMouseEvent press(QEvent::MouseButtonPress, mouse->position(), mouse->scenePosition(), mouse->globalPosition(),
                              mouse->button(), mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
            m_sending = true;
            QCoreApplication::sendEvent(m_target, &press);
            m_sending = false;
            return true;
        }
        return false;
    }
    case QEvent::MouseMove: {
        if (!m_down || m_spent)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if ((mouse->position().toPoint() - m_at).manhattanLength() > dragDistance() || moving(m_scroller))
            cancel();
        return false;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (std::exchange(m_swallow, false))
            return true;
        if (!m_down)
            return false;
        m_down = false;
        m_hold.stop();
        const QPoint at = mouse->position().toPoint();
        if (!m_spent && (at - m_at).manhattanLength() <= dragDistance() && !moving(m_scroller)) {
            QPointer<QWidget> target = m_target;
            emit tapped(at);
            return !target; // the tap closed the widget: nothing is left to take the release
        }
        cancel();
        // Even a release outside the widget is moved far away: an item view finds a row at a point
        // above or below its viewport, the row that scrolled away from under the finger.
        releaseOutside(event);
        return true;
    }
    default:
        return false;
    }
}

} // namespace platform::ui::touch
