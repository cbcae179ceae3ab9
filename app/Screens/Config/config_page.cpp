/*
 * Builds the shared frame of the inset settings screens and the scroll area their forms sit in.
 * insetPage must run first: it installs the screen's outer layout and returns the column under the
 * bar, and scrollBody then appends to that column.
 */
#include "Screens/Config/config_page.h"

#include "Screens/Config/config_cards.h"
#include "Widgets/bizerba_tara_inset.h"
#include "platform/ui/touch.h"

#include <QFrame>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace config_page {

QVBoxLayout *insetPage(QWidget *screen, const QString &contentName, const QString &title, QPushButton *action)
{
    auto *content = new QWidget;
    content->setObjectName(contentName);
    content->setAttribute(Qt::WA_StyledBackground);
    // The selector matches only the widget with this object name, so the grey background does not
    // spread to its children.
    content->setStyleSheet(QStringLiteral("QWidget#%1 { background: #f5f5f5; }").arg(contentName));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(configBar(screen, title, action));
    // This becomes the screen's own layout. A screen that already has a layout cannot take this
    // one.
    auto *outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new BizerbaTaraInset(content));
    return column;
}

QVBoxLayout *scrollBody(QVBoxLayout *column, const QMargins &margins, int spacing, const QString &bodyName, const QString &scrollName)
{
    auto *scroll = new QScrollArea;
    if (!scrollName.isEmpty())
        scroll->setObjectName(scrollName);
    // With widgetResizable the body follows the viewport's size, so it scrolls only when its
    // contents are taller.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    platform::ui::touch::scrollByFinger(scroll);
    auto *body = new QWidget;
    if (!bodyName.isEmpty())
        body->setObjectName(bodyName);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    scroll->setWidget(body);
    // Stretch 1 gives the scroll area all the height left under the bar.
    column->addWidget(scroll, 1);
    return layout;
}

} // namespace config_page
