#include "platform/ui/route_overlay.h"

#include "platform/ui/navigator.h"

#include <QMouseEvent>
#include <QPainter>

namespace platform::ui {

namespace {

// Black at 54 % opacity: dark enough to show that the page below is out of reach, light enough
// that the attendant still sees where they are.
const QColor barrierColour(0, 0, 0, 0x8A);

// Space kept free around a dialog so that it never touches the screen's edges.
constexpr int dialogInsetX = 40;
constexpr int dialogInsetY = 24;

} // namespace

RouteOverlay::RouteOverlay(Navigator *navigator, QWidget *content, RouteKind kind, bool dismissible)
    : QWidget(navigator)
    , m_navigator(navigator)
    , m_content(content)
    , m_kind(kind)
    , m_dismissible(dismissible)
{
    setAttribute(Qt::WA_NoSystemBackground);
    content->setParent(this);
    content->show();
}

void RouteOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), barrierColour);
}

void RouteOverlay::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_dismissible || m_content->geometry().contains(event->position().toPoint()))
        return;
    // Only the route on top receives taps: anything above it would cover this barrier.
    const Route *top = m_navigator->topRoute();
    if (top && top->page == m_content)
        m_navigator->pop();
}

void RouteOverlay::resizeEvent(QResizeEvent *)
{
    placeContent();
}

void RouteOverlay::placeContent()
{
    const QSize hint = m_content->sizeHint().expandedTo(m_content->minimumSize());
    if (m_kind == RouteKind::BottomSheet) {
        const int h = qMin(height(), m_content->hasHeightForWidth() ? m_content->heightForWidth(width()) : hint.height());
        m_content->setGeometry(0, height() - h, width(), h);
        return;
    }
    // A content of fixed size (the message box) keeps it; any other fits inside the insets.
    const bool fixed = m_content->minimumSize() == m_content->maximumSize();
    const QSize room(qMax(0, width() - 2 * dialogInsetX), qMax(0, height() - 2 * dialogInsetY));
    const QSize size = fixed ? m_content->minimumSize() : hint.boundedTo(room);
    m_content->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

} // namespace platform::ui
