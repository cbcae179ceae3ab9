/*
 * Paints the printer-choice cards and builds the default-printer picker and two printer message
 * dialogs, all scaled by a factor. A PrinterCard paints itself from an emphasis between 0 and 1
 * that blends greys toward its kind's colour, and it can show a "Padrão" badge.
 * PrinterSelectDialog tracks the selected and the previously selected kind. A click moves the
 * badge at once and starts a timer whose step() fades the new card in and the old one out over
 * kAnimationMillis. Saving emits salvar and pops the dialog with the kind as an int.
 */
#include "Screens/printer_dialogs.h"

#include "Screens/cmd_icons.h"
#include "Widgets/navigation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

int px(double v)
{
    // Rounds to the nearest pixel: 460 at scale 1.25 gives 575.
    return int(std::lround(v));
}

QColor mix(const QColor &a, const QColor &b, double t)
{
    // Linear blend of every channel, alpha included, with t clamped to [0, 1]: mixing black and
    // white at 0.5 gives 0.5 in each channel.
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QLabel *textLabel(const QString &text, double pointSize, bool bold, const QString &color)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    label->setFont(font);
    // The colour is set through the stylesheet so it overrides the palette the style would
    // otherwise use.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    return label;
}

QFrame *dialogBox(const QString &objectName, double s)
{
    auto *box = new QFrame;
    box->setObjectName(objectName);
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border-radius: 16px; }").arg(objectName));
    box->setMinimumWidth(px(460 * s));
    return box;
}

QPushButton *dialogButton(const QString &text, bool filled, double s)
{
    auto *button = new QPushButton(text);
    // NoFocus keeps a tap on the button from taking focus away from other widgets.
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumHeight(px(44 * s));
    button->setMinimumWidth(px(140 * s));
    QFont font = button->font();
    font.setPointSizeF(12 * s);
    font.setBold(true);
    button->setFont(font);
    // A filled blue button marks the main action; the white, outlined one marks the secondary
    // action.
    button->setStyleSheet(filled ? QStringLiteral("QPushButton { background: #1565c0; color: white; border: none; border-radius: 8px; padding: 0 16px; }")
                                 : QStringLiteral("QPushButton { background: white; color: #1565c0; border: 2px solid #1565c0; border-radius: 8px; padding: 0 16px; }"));
    return button;
}

} // namespace

namespace printer_kind {

QColor color(TipoImpressora kind)
{
    switch (kind) {
    case TipoImpressora::internaD2: return QColor(0x2e, 0x7d, 0x32);
    case TipoImpressora::internaM10: return QColor(0xef, 0x6c, 0x00);
    case TipoImpressora::externaUSB: return QColor(0x15, 0x65, 0xc0);
    }
    // Reached only for a value outside the three cases, which is drawn in grey.
    return QColor(Qt::gray);
}

} // namespace printer_kind

PrinterCard::PrinterCard(TipoImpressora kind, double scale, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_scale(scale)
{
    setObjectName(QStringLiteral("card_") + tipo_impressora::name(kind));
    setFixedSize(px(190 * scale), px(130 * scale));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(PrinterPrefs::label(kind));
}

void PrinterCard::setEmphasis(double emphasis)
{
    emphasis = std::clamp(emphasis, 0.0, 1.0);
    // Skips the repaint when nothing changed. Exact comparison works because step() sets exactly
    // 0.0 or 1.0 at the ends.
    if (emphasis == m_emphasis)
        return;
    m_emphasis = emphasis;
    update();
}

void PrinterCard::setBadgeShown(bool shown)
{
    if (shown == m_badge)
        return;
    m_badge = shown;
    update();
}

void PrinterCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor kindColor = printer_kind::color(m_kind);
    const QColor grey(0xbd, 0xbd, 0xbd);
    // The border grows from 1.5 to 4 times the scale as emphasis rises; at scale 1 and emphasis
    // 0.5 it is 2.75 px. The rectangle is inset by half the border plus 1 so the stroke stays
    // inside the widget.
    const double border = (1.5 + 2.5 * m_emphasis) * m_scale;
    const QRectF box = QRectF(rect()).adjusted(border / 2 + 1, border / 2 + 1, -border / 2 - 1, -border / 2 - 1);
    // The fill runs from #FAFAFA to white tinted 12% toward the kind's colour.
    p.setBrush(mix(QColor(0xfa, 0xfa, 0xfa), mix(QColor(Qt::white), kindColor, 0.12), m_emphasis));
    p.setPen(QPen(mix(grey, kindColor, m_emphasis), border));
    p.drawRoundedRect(box, 12 * m_scale, 12 * m_scale);

    const int icon = px(48 * m_scale);
    // The icon keeps at least 35% of the kind's colour, so an unselected card still hints at its
    // kind.
    p.drawPixmap((width() - icon) / 2, px(22 * m_scale), cmd_icons::printer(icon, mix(QColor(0x75, 0x75, 0x75), kindColor, std::max(0.35, m_emphasis))));

    QFont font = p.font();
    font.setPointSizeF(12 * m_scale);
    font.setBold(true);
    p.setFont(font);
    p.setPen(mix(QColor(0x42, 0x42, 0x42), kindColor, m_emphasis));
    p.drawText(QRectF(4, px(78 * m_scale), width() - 8, px(36 * m_scale)), Qt::AlignCenter, PrinterPrefs::label(m_kind));

    if (m_badge) {
        QFont badgeFont = font;
        badgeFont.setPointSizeF(9 * m_scale);
        p.setFont(badgeFont);
        const QString text = QStringLiteral("Padrão");
        // The pill is sized to the text plus padding and set 8 px (scaled) in from the top-right
        // corner.
        const int w = p.fontMetrics().horizontalAdvance(text) + px(14 * m_scale);
        const int h = p.fontMetrics().height() + px(4 * m_scale);
        const QRectF pill(width() - w - px(8 * m_scale), px(8 * m_scale), w, h);
        // The badge fades in with emphasis, so a newly selected card's badge appears as its border
        // grows.
        p.setOpacity(std::max(0.0, m_emphasis));
        p.setPen(Qt::NoPen);
        p.setBrush(kindColor);
        p.drawRoundedRect(pill, h / 2.0, h / 2.0);
        p.setPen(Qt::white);
        p.drawText(pill, Qt::AlignCenter, text);
    }
}

void PrinterCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Emits only when the release lands inside the card, so dragging off the card cancels the
    // click.
    if (rect().contains(event->position().toPoint()))
        emit clicked(m_kind);
}

PrinterSelectDialog::PrinterSelectDialog(const QList<TipoImpressora> &available, TipoImpressora initial, double s,
                                         QWidget *parent)
    : QFrame(parent)
    , m_selected(initial)
    , m_previous(initial)
{
    setObjectName(QStringLiteral("printerSelectDialog"));
    setStyleSheet(QStringLiteral("QFrame#printerSelectDialog { background: white; border-radius: 16px; }"));
    setMinimumWidth(px(520 * s));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(px(28 * s), px(24 * s), px(28 * s), px(20 * s));
    column->setSpacing(px(12 * s));

    auto *head = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(cmd_icons::printer(px(36 * s), QColor(0x15, 0x65, 0xc0)));
    head->addWidget(icon);
    auto *title = textLabel(QStringLiteral("Selecionar Impressora Padrão"), 17 * s, true, QStringLiteral("#212121"));
    title->setObjectName(QStringLiteral("dialogTitle"));
    head->addWidget(title, 1);
    column->addLayout(head);

    // Shows only the kinds that are both in this section and in available. An empty section adds
    // neither a caption nor a row.
    auto section = [&](const QString &caption, const QList<TipoImpressora> &kinds) {
        QList<TipoImpressora> shown;
        for (TipoImpressora kind : kinds)
            if (available.contains(kind))
                shown << kind;
        if (shown.isEmpty())
            return;
        auto *label = textLabel(caption, 10 * s, true, QStringLiteral("#757575"));
        label->setObjectName(QStringLiteral("sectionCaption"));
        column->addWidget(label);
        auto *row = new QHBoxLayout;
        row->setSpacing(px(14 * s));
        for (TipoImpressora kind : shown) {
            auto *card = new PrinterCard(kind, s);
            m_cards << card;
            row->addWidget(card);
            connect(card, &PrinterCard::clicked, this, &PrinterSelectDialog::select);
        }
        row->addStretch(1);
        column->addLayout(row);
    };
    section(QStringLiteral("IMPRESSORAS INTERNAS"), {TipoImpressora::internaD2, TipoImpressora::internaM10});
    section(QStringLiteral("IMPRESSORAS EXTERNAS"), {TipoImpressora::externaUSB});

    auto *note = textLabel(QStringLiteral("A impressora selecionada será usada em todas as próximas impressões até ser alterada novamente."),
                           10.5 * s, false, QStringLiteral("#616161"));
    note->setObjectName(QStringLiteral("dialogNote"));
    note->setWordWrap(true);
    column->addSpacing(px(4 * s));
    column->addWidget(note);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = dialogButton(QStringLiteral("Cancelar"), false, s);
    m_save = dialogButton(QStringLiteral("Salvar Padrão"), true, s);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    // Cancel pops with no value. Save emits salvar first, then pops with the kind as an int.
    connect(m_cancel, &QPushButton::clicked, this, [this] { Navigation::pop(this); });
    connect(m_save, &QPushButton::clicked, this, [this] {
        emit salvar(m_selected);
        Navigation::pop<int>(this, int(m_selected));
    });

    // The initial selection is drawn at full emphasis with no animation.
    for (PrinterCard *card : m_cards) {
        card->setEmphasis(card->kind() == m_selected ? 1.0 : 0.0);
        card->setBadgeShown(card->kind() == m_selected);
    }
}

PrinterCard *PrinterSelectDialog::card(TipoImpressora kind) const
{
    for (PrinterCard *card : m_cards)
        if (card->kind() == kind)
            return card;
    // Returns null for a kind that has no card in this dialog.
    return nullptr;
}

void PrinterSelectDialog::select(TipoImpressora kind)
{
    // A second click on the selected card, or a kind with no card, changes nothing.
    if (kind == m_selected || !card(kind))
        return;
    // The previous selection is kept so step() can fade that card out while the new one fades in.
    m_previous = m_selected;
    m_selected = kind;
    for (PrinterCard *c : m_cards)
        c->setBadgeShown(c->kind() == m_selected);
    m_startMillis = platform::Clock::instance().monotonicMillis();
    // step() runs once now so the change shows at once, then from m_timer every 16 ms until it
    // stops the timer.
    step();
    m_timer.start(16, true, [this] { step(); });
}

void PrinterSelectDialog::step()
{
    const qint64 elapsed = platform::Clock::instance().monotonicMillis() - m_startMillis;
    const double t = std::clamp(double(elapsed) / double(kAnimationMillis), 0.0, 1.0);
    for (PrinterCard *c : m_cards) {
        if (c->kind() == m_selected)
            c->setEmphasis(std::max(c->emphasis(), t));
        else if (c->kind() == m_previous)
            c->setEmphasis(std::min(c->emphasis(), 1.0 - t));
        else
            c->setEmphasis(0.0);
    }
    if (t >= 1.0)
        m_timer.stop();
}

namespace printer_dialogs {

QWidget *noPrinterDialog(double s)
{
    QFrame *box = dialogBox(QStringLiteral("noPrinterDialog"), s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(px(28 * s), px(24 * s), px(28 * s), px(20 * s));
    column->setSpacing(px(12 * s));
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(cmd_icons::printerOff(px(36 * s), QColor(0x75, 0x75, 0x75)));
    head->addWidget(icon);
    auto *title = textLabel(QStringLiteral("Nenhuma impressora encontrada"), 17 * s, true, QStringLiteral("#212121"));
    title->setObjectName(QStringLiteral("dialogTitle"));
    head->addWidget(title, 1);
    column->addLayout(head);
    auto *text = textLabel(QStringLiteral("Conecte uma impressora compativel e tente novamente."), 12 * s, false,
                           QStringLiteral("#424242"));
    text->setObjectName(QStringLiteral("dialogText"));
    text->setWordWrap(true);
    column->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *close = dialogButton(QStringLiteral("Fechar"), true, s);
    close->setObjectName(QStringLiteral("fechar"));
    buttons->addWidget(close);
    column->addLayout(buttons);
    // Fechar is the only way this dialog offers to close itself.
    QObject::connect(close, &QPushButton::clicked, box, [box] { Navigation::pop(box); });
    return box;
}

QWidget *printErrorDialog(const QString &title, const QString &message, double s)
{
    QFrame *box = dialogBox(QStringLiteral("printErrorDialog"), s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(px(28 * s), px(24 * s), px(28 * s), px(24 * s));
    column->setSpacing(px(12 * s));
    auto *heading = textLabel(title, 17 * s, true, QStringLiteral("#b22222"));
    heading->setObjectName(QStringLiteral("dialogTitle"));
    column->addWidget(heading);
    auto *text = textLabel(message, 12 * s, false, QStringLiteral("#212121"));
    text->setObjectName(QStringLiteral("dialogText"));
    text->setWordWrap(true);
    column->addWidget(text);
    return box;
}

} // namespace printer_dialogs
