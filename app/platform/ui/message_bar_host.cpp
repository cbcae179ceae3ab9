/*
 * Shows queued messages one at a time in a child widget of the window. showMessage appends to the
 * queue and calls showNext only when nothing is shown. The timer or hideCurrent ends the shown bar
 * and pulls in the next one. An event filter on the window keeps the shown bar along the bottom
 * edge and above children added later.
 */
#include "platform/ui/message_bar_host.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace platform::ui {

namespace {
const QColor defaultBackground(0x32, 0x32, 0x32);
}

MessageBarHost::MessageBarHost(QWidget *window)
    : QWidget(window)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("messageBar"));
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(12);
    layout->addWidget(m_icon);
    layout->addWidget(m_text, 1);
    m_text->setWordWrap(true);
    QFont font = m_text->font();
    font.setPixelSize(14);
    m_text->setFont(font);
    window->installEventFilter(this);
    // Nothing is shown until the first message arrives.
    hide();
}

void MessageBarHost::showMessage(MessageBar bar)
{
    m_queue.push_back(std::move(bar));
    if (!m_showing)
        showNext();
}

void MessageBarHost::hideCurrent()
{
    if (!m_showing)
        return;
    m_timer.stop();
    m_showing = false;
    hide();
    if (!m_queue.empty())
        showNext();
}

QString MessageBarHost::currentText() const
{
    return m_showing ? m_text->text() : QString();
}

void MessageBarHost::showNext()
{
    // Expects a non-empty queue: showMessage has just pushed one, and hideCurrent checks first.
    MessageBar bar = std::move(m_queue.front());
    m_queue.pop_front();
    m_showing = true;
    m_text->setText(bar.text);
    m_icon->setVisible(!bar.icon.isNull());
    if (!bar.icon.isNull())
        m_icon->setPixmap(bar.icon.pixmap(24, 24));
    const QColor background = bar.background.isValid() ? bar.background : defaultBackground;
    // Rebuilt for each bar, so each bar can have its own background; the id selector colours only
    // the bar itself, not its labels.
    setStyleSheet(QStringLiteral("QWidget#messageBar { background: %1; } QLabel { color: white; }").arg(background.name()));
    place();
    show();
    raise();
    // When the bar's time runs out, hideCurrent hides it and starts the next queued bar.
    m_timer.start(bar.durationMillis, false, [this] { hideCurrent(); });
}

void MessageBarHost::place()
{
    QWidget *window = parentWidget();
    // Word-wrapped text makes the height depend on the width; with no such height it falls back to
    // the size hint, and never goes below 48. A measured 40 gives 48, placed 48 pixels above the
    // window's bottom edge.
    const int h = qMax(48, heightForWidth(window->width()) > 0 ? heightForWidth(window->width()) : sizeHint().height());
    setGeometry(0, window->height() - h, window->width(), h);
}

bool MessageBarHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        // Hidden, it has nothing to measure: showNext() places it (a hidden bar measured on the
        // window's first resize would start the font machinery before the first frame).
        if (event->type() == QEvent::Resize && m_showing)
            place();
        else if (event->type() == QEvent::ChildAdded && m_showing)
            raise();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace platform::ui
