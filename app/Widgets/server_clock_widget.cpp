/*
 * Shows the prefix followed by ServerClock::now() in "dd/MM/yyyy HH:mm:ss", rebuilt by refresh(),
 * which runs once in the constructor and then on each tick of the member timer.
 */
#include "Widgets/server_clock_widget.h"

#include "core/services/server_clock.h"

ServerClockWidget::ServerClockWidget(QString prefix, const QFont &font, const QColor &color, QWidget *parent)
    : QLabel(parent)
    , m_prefix(std::move(prefix))
{
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, color);
    setPalette(palette);
    // Fills the text at once, so the label is not blank while the timer waits for its first tick.
    refresh();
    m_timer.start(1000, true, [this] { refresh(); });
}

QString ServerClockWidget::format(const QDateTime &time)
{
    return time.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

void ServerClockWidget::refresh()
{
    setText(m_prefix + format(ServerClock::now()));
}
