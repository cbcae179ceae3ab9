/*
 * Holds helpers shared by the order screens. yesNoBox builds a white question box whose two
 * buttons close their own route with false or true. cardGrid configures a list view as a
 * touch-scrolled grid of equal cards. headerHtml joins header parts into one escaped rich-text
 * line with highlighted parts in yellow.
 */
#include "Screens/screen_util.h"

#include "Widgets/navigation.h"
#include "platform/ui/touch.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace screen_util {

QWidget *yesNoBox(const QString &prefix, const QString &text, int pixelSize, const QString &textName, const QString &buttonStyle)
{
    auto *box = new QFrame;
    // Every object name comes from the prefix: prefix "close" gives "closeQuestion", "closeNao"
    // and "closeSim". The style selects the box by that name, so the white background does not
    // spread to its children.
    box->setObjectName(prefix + QStringLiteral("Question"));
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border-radius: 16px; } QLabel { color: black; }").arg(box->objectName()));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(24, 24, 24, 16);
    auto *label = new QLabel(text);
    if (!textName.isEmpty())
        label->setObjectName(textName);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    column->addWidget(label);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The stretch pushes the buttons right, with "Não" before "Sim".
    for (auto [name, answer] : {std::pair{"Não", false}, std::pair{"Sim", true}}) {
        auto *button = new QPushButton(QString::fromUtf8(name));
        button->setObjectName(prefix + (answer ? QStringLiteral("Sim") : QStringLiteral("Nao")));
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        if (!buttonStyle.isEmpty())
            button->setStyleSheet(buttonStyle);
        // The box is the connection's context, so the connection goes away with the box. Each
        // button closes the box's route with its own answer.
        QObject::connect(button, &QPushButton::clicked, box, [box, answer] { Navigation::popOwn(box, answer); });
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    return box;
}

void cardGrid(QListView *view)
{
    view->setViewMode(QListView::IconMode);
    view->setFlow(QListView::LeftToRight);
    view->setWrapping(true);
    // Adjust re-lays out the items on every resize, so the cards rewrap to the new width.
    view->setResizeMode(QListView::Adjust);
    view->setMovement(QListView::Static);
    view->setUniformItemSizes(true);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFocusPolicy(Qt::NoFocus);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setFrameShape(QFrame::NoFrame);
    view->setSpacing(0);
    view->setStyleSheet(QStringLiteral("QListView { background: black; }"));
    platform::ui::touch::scrollByFinger(view);
}

QString headerHtml(std::initializer_list<HeaderPart> parts)
{
    // white-space:pre keeps runs of blanks such as " ITENS  ". Each part is escaped, so a '<' or
    // '&' in a value shows as written.
    QString html = QStringLiteral("<span style=\"white-space:pre\">");
    for (const HeaderPart &part : parts) {
        if (part.highlighted)
            html += QStringLiteral("<span style=\"color:#ffeb3b\">") + part.text.toHtmlEscaped() + QStringLiteral("</span>");
        else
            html += part.text.toHtmlEscaped();
    }
    return html + QStringLiteral("</span>");
}

} // namespace screen_util
