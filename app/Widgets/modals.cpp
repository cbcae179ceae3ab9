/*
 * Builds the standard message box, sized from the screen of the caller's context so that it scales
 * with the display. A white rounded frame holds a wrapped, centred, bold label and a green
 * "Continuar" button. Equal stretches above and below keep that pair centred vertically. The
 * button pops the route that shows the box.
 */
#include "Widgets/modals.h"

#include "Widgets/navigation.h"
#include "Widgets/screen_size.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

QWidget *Modals::msg(QWidget *context, const QString &text)
{
    const double w = ScreenSize::getWidth(context);
    const double h = ScreenSize::getHeight(context);
    // Rounds to the nearest pixel, so on a 1280 by 800 screen the box becomes 768 by 200.
    auto px = [](double v) { return int(std::lround(v)); };

    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("modalsMsg"));
    box->setStyleSheet(QStringLiteral("QFrame#modalsMsg { background: white; border-radius: 16px; }"));
    box->setFixedSize(px(w * 0.60), px(h * 0.25));

    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This stretch and the final one share the leftover height equally, so the label and the
    // button stay centred whatever the text's height.
    column->addStretch(1);
    column->addSpacing(px(h * 0.01));

    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("modalsMsgText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    // Like every other measure here, the type size is in logical pixels.
    font.setPixelSize(28);
    font.setBold(true);
    label->setFont(font);
    column->addWidget(label);

    column->addSpacing(px(h * 0.058));

    auto *button = new QPushButton(QStringLiteral("Continuar"));
    button->setObjectName(QStringLiteral("modalsMsgContinuar"));
    button->setFixedSize(px(w * 0.20), px(h * 0.08));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { background: #4CAF50; color: white; border: none; border-radius: 12px; font-size: 20px; }"
        "QPushButton:pressed { background: #388E3C; }"));
    // With the button as the connection's context, the connection ends with the button.
    // Navigation::pop closes the top route of the navigator holding the button, and does nothing
    // when that navigator has no route to pop.
    QObject::connect(button, &QPushButton::clicked, button, [button] { Navigation::pop(button); });
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}
