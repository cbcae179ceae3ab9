/*
 * Builds the widgets that the settings pages are assembled from. Each is a free function that
 * returns a new widget without a parent, for the caller's layout to take. SettingsSwitch paints
 * its own track and knob from its checked and enabled state. switchRow pairs a switch with a label
 * and keeps it showing the value it was built with, passing taps to a callback that redraws the
 * page.
 */
#include "Screens/Config/config_layout.h"

#include "Widgets/navigation.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace config_layout {

SettingsSwitch::SettingsSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    // Being checkable, a click flips isChecked() before clicked is emitted. switchRow relies on
    // that order to undo the flip.
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("settingsSwitch"));
}

QSize SettingsSwitch::sizeHint() const
{
    // At 52 by 30, paintEvent draws a 48-by-20 track and a 26-pixel knob.
    return QSize(52, 30);
}

void SettingsSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track sits 5 pixels in from the top and bottom, so it is thinner than the knob, which
    // overhangs it.
    const QRectF track(2, 5, width() - 4, height() - 10);
    QColor trackColor = isChecked() ? QColor(0x19, 0x76, 0xd2) : QColor(0xbd, 0xbd, 0xbd);
    QColor knobColor = isChecked() ? QColor(0x0d, 0x47, 0xa1) : QColor(0xfa, 0xfa, 0xfa);
    // A disabled switch fades: the checked track lightens more (160%) than the unchecked one
    // (115%), and the knob takes a fixed pale colour.
    if (!isEnabled()) {
        trackColor = trackColor.lighter(isChecked() ? 160 : 115);
        knobColor = isChecked() ? QColor(0x90, 0xa4, 0xc8) : QColor(0xee, 0xee, 0xee);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal d = height() - 4;
    // The knob's x is 1 when off and width − d − 1 when on. At 52 by 30 that is 1 or 25, so the
    // 26-pixel knob stops one pixel short of either end.
    const qreal x = isChecked() ? width() - d - 1 : 1;
    painter.setBrush(knobColor);
    // A faint translucent outline keeps the light knob visible against the light track of an off
    // switch.
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.drawEllipse(QRectF(x, 2, d, d));
}

QAbstractButton *barButton(const QString &glyph, const QString &tooltip, const QString &objectName)
{
    // The tooltip doubles as the accessible name, so a button that shows only a glyph still has a
    // readable name. The 44-by-44 size fits inside the bar's 56-pixel height.
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setText(glyph);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    button->setFixedSize(44, 44);
    button->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 24px; border: none; }"));
    return button;
}

QWidget *settingsBar(const QString &title, QWidget *context, bool backLeft, const QList<QWidget *> &right)
{
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("QFrame#appBar { background: #000000; } QFrame#appBar QLabel#appBarTitle { color: white; }"));
    bar->setFixedHeight(56);
    auto *grid = new QGridLayout(bar);
    grid->setContentsMargins(8, 0, 8, 0);
    auto *label = new QLabel(title);
    label->setObjectName(QStringLiteral("appBarTitle"));
    QFont font = label->font();
    font.setPixelSize(20);
    label->setFont(font);
    // The title, back button and right-hand box all go into cell (0,0) with different alignments,
    // so they overlap in one cell instead of sharing columns. This keeps the title centred on the
    // whole bar, whatever width the ends have.
    grid->addWidget(label, 0, 0, Qt::AlignCenter);
    if (backLeft) {
        QAbstractButton *back = barButton(QStringLiteral("←"), QStringLiteral("Voltar"), QStringLiteral("backArrow"));
        // context is both the connection's context and the page to pop, so the lambda is dropped
        // when that page goes.
        QObject::connect(back, &QAbstractButton::clicked, context, [context] { Navigation::pop(context); });
        grid->addWidget(back, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (!right.isEmpty()) {
        auto *box = new QWidget;
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        for (QWidget *widget : right)
            row->addWidget(widget);
        // The right-hand widgets keep their order in one box, 6 pixels apart, and the box's layout
        // reparents them.
        grid->addWidget(box, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    return bar;
}

QWidget *sectionCard(QWidget *contents, const QString &icon, const QString &title)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("sectionCard"));
    card->setAccessibleName(title);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("QFrame#sectionCard { background: white; border: 1px solid #e0e0e0; border-radius: 12px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    auto *symbol = new QLabel(icon);
    symbol->setStyleSheet(QStringLiteral("color: #1976d2; font-size: 20px;"));
    auto *caption = new QLabel(title);
    caption->setObjectName(QStringLiteral("sectionTitle"));
    caption->setStyleSheet(QStringLiteral("color: black; font-size: 17px; font-weight: bold;"));
    head->addWidget(symbol);
    // Stretch 1 on the caption keeps the icon at its natural width at the left.
    head->addWidget(caption, 1);
    column->addLayout(head);
    // A null contents gives a card with only its heading. Otherwise the layout reparents contents
    // into the card.
    if (contents)
        column->addWidget(contents);
    return card;
}

QWidget *switchRow(const QString &label, std::function<void()> onChange, bool value, const QString &note)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("switchRow"));
    row->setAccessibleName(label);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(2);
    auto *line = new QHBoxLayout;
    auto *text = new QLabel(label);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: black; font-size: 15px;"));
    auto *toggle = new SettingsSwitch;
    toggle->setAccessibleName(label);
    toggle->setChecked(value);
    // Without a callback the switch is disabled and never connected, so it only shows value.
    toggle->setEnabled(static_cast<bool>(onChange));
    if (onChange) {
        // value is captured by copy, so every tap puts the switch back to the value it was built
        // with. For example, with value false a tap flips it to true, the blocked setChecked
        // returns it to false without emitting toggled, and then onChange runs and redraws with
        // the new setting.
        QObject::connect(toggle, &QAbstractButton::clicked, toggle, [toggle, value, onChange] {
            // The switch shows the setting, not its own state: put it back, then let the action
            // change the setting and draw again.
            {
                const QSignalBlocker blocker(toggle);
                toggle->setChecked(value);
            }
            onChange();
        });
    }
    line->addWidget(text, 1);
    line->addWidget(toggle, 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addLayout(line);
    if (!note.isEmpty()) {
        auto *grey = new QLabel(note);
        grey->setObjectName(QStringLiteral("switchNote"));
        grey->setWordWrap(true);
        grey->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
        column->addWidget(grey);
    }
    return row;
}

QWidget *infoField(const QString &label, const QString &value, std::function<void()> onCopy)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("infoField"));
    box->setAccessibleName(label);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("QFrame#infoField { border: 1px solid #bdbdbd; border-radius: 8px; background: white; }"));
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(12, 6, 6, 6);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *small = new QLabel(label);
    small->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px; border: none;"));
    auto *shown = new QLabel(value);
    shown->setObjectName(QStringLiteral("infoValue"));
    // The value can be selected with the mouse, so it can be copied by hand as well as through the
    // button.
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    shown->setStyleSheet(QStringLiteral("color: black; font-size: 15px; border: none;"));
    column->addWidget(small);
    column->addWidget(shown);
    line->addLayout(column, 1);
    // The copy button exists only when onCopy is given, and its click just calls onCopy.
    if (onCopy) {
        auto *copy = new QToolButton;
        copy->setObjectName(QStringLiteral("copyButton"));
        copy->setText(QStringLiteral("❐"));
        copy->setToolTip(QStringLiteral("Copiar"));
        copy->setFocusPolicy(Qt::NoFocus);
        copy->setAutoRaise(true);
        copy->setStyleSheet(QStringLiteral("QToolButton { font-size: 20px; border: none; color: #424242; }"));
        QObject::connect(copy, &QToolButton::clicked, copy, [onCopy] { onCopy(); });
        line->addWidget(copy, 0, Qt::AlignVCenter);
    }
    return box;
}

QWidget *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #e0e0e0;"));
    line->setFixedHeight(1);
    return line;
}

Stack stack(int spacing)
{
    auto *widget = new QWidget;
    auto *column = new QVBoxLayout(widget);
    // Zero margins put the contents edge to edge inside the card they join; only spacing separates
    // the parts.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return {widget, column};
}

QLabel *boldText(const QString &text, int pixelSize)
{
    auto *label = new QLabel(text);
    // The size goes into the style sheet as pixels: 17 gives "font-size: 17px".
    label->setStyleSheet(QStringLiteral("color: black; font-size: %1px; font-weight: bold;").arg(pixelSize));
    return label;
}

} // namespace config_layout
