/*
 * Builds a fixed 56-pixel bar with a 20-pixel title and 16-pixel side margins; setTitle changes
 * only the label's text.
 */
#include "platform/ui/app_bar.h"

#include <QHBoxLayout>
#include <QLabel>

namespace platform::ui {

AppBar::AppBar(const QString &title, QWidget *parent)
    : QFrame(parent)
    , m_title(new QLabel(title, this))
{
    // The object name is what a style sheet can select the bar by.
    setObjectName(QStringLiteral("appBar"));
    setFixedHeight(56);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    QFont font = m_title->font();
    font.setPixelSize(20);
    m_title->setFont(font);
    layout->addWidget(m_title);
}

void AppBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

} // namespace platform::ui
