#include "platform/ui/keyboard_wedge.h"

#include "platform/clock.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>
#include <vector>

namespace platform::ui {

namespace {

struct Registration
{
    QPointer<QWidget> owner;
    KeyboardWedge::Receiver receiver;
};

std::vector<Registration> &registry()
{
    static std::vector<Registration> receivers;
    return receivers;
}

void dropGone()
{
    auto &all = registry();
    std::erase_if(all, [](const Registration &r) { return r.owner.isNull(); });
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The printable part of a key's text: modifiers and control keys bring none.
QString printable(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c.isPrint())
            out.append(c);
    }
    return out;
}

} // namespace

KeyboardWedge::KeyboardWedge(QWidget *root, Navigator *navigator, QObject *parent)
    : QObject(parent)
    , m_root(root)
    , m_navigator(navigator)
{
    qApp->installEventFilter(this);
}

KeyboardWedge::~KeyboardWedge()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void KeyboardWedge::setReceiver(QWidget *owner, Receiver receiver)
{
    dropGone();
    auto &all = registry();
    std::erase_if(all, [owner](const Registration &r) { return r.owner == owner; });
    if (owner && receiver)
        all.push_back({owner, std::move(receiver)});
}

void KeyboardWedge::clearReceiver(QWidget *owner)
{
    setReceiver(owner, {});
}

bool KeyboardWedge::isEditable(const QWidget *widget)
{
    if (!widget || !widget->isEnabled())
        return false;
    if (auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    if (auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    return false;
}

QWidget *KeyboardWedge::topPage() const
{
    const Route *top = m_navigator ? m_navigator->topRoute() : nullptr;
    return top ? top->page : nullptr;
}

void KeyboardWedge::forget()
{
    m_buffer.clear();
    m_lastCharacter.reset();
    m_gatheredOn.clear();
    m_spoiled = false;
}

bool KeyboardWedge::eventFilter(QObject *watched, QEvent *event)
{
    // Each key reaches the window first and is then passed on to widgets: looking at the window's
    // copy alone sees every key once.
    const bool press = event->type() == QEvent::KeyPress;
    if ((!press && event->type() != QEvent::KeyRelease) || !watched->isWindowType() || !m_root)
        return false;
    const QWidget *window = m_root->window();
    if (!window || static_cast<QWindow *>(watched) != window->windowHandle())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->isAutoRepeat())
        return false;

    const bool enter = isEnter(key->key());
    if (press) {
        // Where Enter went down: an Enter pressed in a dialog (closing it, say) ends no scan of
        // the screen that is on top by the time it comes up.
        if (enter)
            m_enterPressedOn = topPage();
        return false;
    }
    const QString text = enter ? QString() : printable(key->text());
    if (!enter && text.isEmpty())
        return false;

    if (isEditable(QApplication::focusWidget())) {
        // The field's own typing; a scan into it is the field's too.
        if (enter)
            forget();
        return false;
    }

    const qint64 now = Clock::instance().monotonicMillis();
    if (m_lastCharacter && now - *m_lastCharacter > bufferMillis)
        forget();
    QWidget *top = topPage();
    if (!enter) {
        // A scan belongs to the route that was on top from its first character to its Enter; a
        // character typed while another route is on top spoils it.
        if (m_buffer.isEmpty())
            m_gatheredOn = top;
        else if (m_gatheredOn != top)
            m_spoiled = true;
        m_buffer.append(text);
        m_lastCharacter = now;
        return false;
    }
    const QString scan = std::exchange(m_buffer, QString());
    const bool spoiled = std::exchange(m_spoiled, false) || (!scan.isEmpty() && (!m_gatheredOn || m_gatheredOn != top));
    const bool enterHere = m_enterPressedOn && m_enterPressedOn == top;
    forget();
    m_enterPressedOn.clear();
    if (spoiled || !enterHere)
        return false;
    deliver(scan);
    return false;
}

void KeyboardWedge::deliver(const QString &text)
{
    if (!m_navigator)
        return;
    const Route *top = m_navigator->topRoute();
    if (!top)
        return;
    dropGone();
    // Newest first: of two registrations in one route, the later one is meant.
    const auto &all = registry();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->owner && Navigator::routeOf(it->owner) == top) {
            // A copy: the receiver may register or clear receivers while it runs.
            const Receiver receiver = it->receiver;
            receiver(text);
            return;
        }
    }
}

} // namespace platform::ui
