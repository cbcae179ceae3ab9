/*
 * Draws rows of keys from the current layout, turns a press at a point into a key and reports it
 * to the owner's onKeyPress callback. Painting, hit testing and keyRect all recompute placement
 * from the layout and the widget's present size through placeKeys, so nothing goes stale across
 * resizes. press keeps the typed copy, the layout index and the shown-caps flag. A mouse press
 * calls press once and, for BACKSPACE, again through the repeat timer, which a release, a hide or
 * a new press stops.
 */
#include "platform/ui/onscreen_keyboard.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace platform::ui {

namespace {

// Splits a string into one text key per character, in order.
QList<OnscreenKey> characters(const QString &keys)
{
    QList<OnscreenKey> row;
    for (QChar c : keys)
        row << OnscreenKey::character(QString(c));
    return row;
}

const QColor keyColour(0x5f, 0x5f, 0x5f);
const QColor keyPressedColour(0x80, 0x80, 0x80);

} // namespace

OnscreenLayout englishLayout()
{
    using K = OnscreenKey::Kind;
    OnscreenLayout rows;
    rows << characters(QStringLiteral("1234567890"));
    rows << characters(QStringLiteral("qwertyuiop")) + QList<OnscreenKey>{OnscreenKey::action(K::Backspace)};
    rows << characters(QStringLiteral("asdfghjkl;'")) + QList<OnscreenKey>{OnscreenKey::action(K::Return)};
    rows << QList<OnscreenKey>{OnscreenKey::action(K::Shift)} + characters(QStringLiteral("zxcvbnm,./"))
                + QList<OnscreenKey>{OnscreenKey::action(K::Shift)};
    rows << QList<OnscreenKey>{OnscreenKey::action(K::Language), OnscreenKey::character(QStringLiteral("@")),
                               OnscreenKey::action(K::Space), OnscreenKey::character(QStringLiteral("&")),
                               OnscreenKey::character(QStringLiteral("_"))};
    return rows;
}

OnscreenKeyboard::OnscreenKeyboard(OnscreenKeyboardOptions options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    // An empty list would make at() fail in placeKeys and make the modulo in press divide by zero.
    if (m_options.layouts.isEmpty())
        m_options.layouts << englishLayout();
    // Touch then reaches the widget as the mouse events handled below.
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    // Keys never take the focus: the field being typed into keeps it.
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(m_options.height);
}

QSize OnscreenKeyboard::sizeHint() const
{
    // With no space width set, it is 800 pixels wide; otherwise it is twice the space key's width.
    return {m_options.spaceWidth > 0 ? m_options.spaceWidth * 2 : 800, m_options.height};
}

QList<OnscreenKeyboard::Placed> OnscreenKeyboard::placeKeys() const
{
    QList<Placed> placed;
    const OnscreenLayout &rows = m_options.layouts.at(m_layout);
    if (rows.isEmpty())
        return placed;
    // Rows share the height equally: 300 pixels over the five English rows gives 60 each.
    const qreal rowHeight = qreal(height()) / rows.size();
    for (int r = 0; r < rows.size(); ++r) {
        // A copy, so that reversing it leaves the options untouched.
        QList<OnscreenKey> row = rows.at(r);
        if (m_options.reverseLayout)
            std::reverse(row.begin(), row.end());
        const bool hasSpace = std::any_of(row.begin(), row.end(), [](const OnscreenKey &k) {
            return k.kind == OnscreenKey::Kind::Space;
        });
        // The fixed space width is capped at the widget's width; a row without a SPACE key shares
        // the whole width among its keys.
        const qreal spaceWidth = hasSpace && m_options.spaceWidth > 0 ? qMin<qreal>(m_options.spaceWidth, width()) : 0;
        const int shared = spaceWidth > 0 ? int(row.size()) - 1 : int(row.size());
        // Example: width 800, space width 300, bottom row of five keys: the four other keys get
        // (800 - 300) / 4 = 125 each.
        const qreal keyWidth = shared > 0 ? (width() - spaceWidth) / shared : 0;
        qreal x = 0;
        for (const OnscreenKey &key : row) {
            const qreal w = key.kind == OnscreenKey::Kind::Space && spaceWidth > 0 ? spaceWidth : keyWidth;
            placed << Placed{key, QRectF(x, r * rowHeight, w, rowHeight)};
            x += w;
        }
    }
    return placed;
}

std::optional<QRectF> OnscreenKeyboard::keyRect(const OnscreenKey &key) const
{
    // The first match in row order, so of the two SHIFT keys this gives the left one, or the right
    // one when rows are reversed.
    for (const Placed &p : placeKeys()) {
        if (p.key == key)
            return p.rect;
    }
    return std::nullopt;
}

std::optional<OnscreenKey> OnscreenKeyboard::keyAt(const QPointF &pos) const
{
    // The first placed key whose rectangle holds the point wins; a point outside every key gives
    // none.
    for (const Placed &p : placeKeys()) {
        if (p.rect.contains(pos))
            return p.key;
    }
    return std::nullopt;
}

QString OnscreenKeyboard::label(const OnscreenKey &key) const
{
    switch (key.kind) {
    case OnscreenKey::Kind::Text:
        // Only the cap changes: press still appends key.text as the layout spells it.
        return m_options.alwaysCaps || m_capsShown ? key.text.toUpper() : key.text;
    case OnscreenKey::Kind::Backspace:
        return QStringLiteral("\u232B");
    case OnscreenKey::Kind::Return:
        return QStringLiteral("\u21B5");
    case OnscreenKey::Kind::Shift:
        return QStringLiteral("\u21E7");
    case OnscreenKey::Kind::Space:
        return QString();
    case OnscreenKey::Kind::Language:
        return QStringLiteral("EN");
    }
    return QString();
}

void OnscreenKeyboard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(m_options.fontPixelSize);
    painter.setFont(font);
    // At least 2 pixels of gap, otherwise 1 % of the height: 3 pixels at the default 300.
    const qreal gap = qMax<qreal>(2, height() / 100.0);
    for (const Placed &p : placeKeys()) {
        const QRectF r = p.rect.adjusted(gap, gap, -gap, -gap);
        const bool held = m_held && *m_held == p.key;
        // Both SHIFT keys are drawn pressed while capitals are shown.
        const bool shiftOn = p.key.kind == OnscreenKey::Kind::Shift && m_capsShown;
        painter.setPen(Qt::NoPen);
        painter.setBrush(held || shiftOn ? keyPressedColour : keyColour);
        painter.drawRoundedRect(r, 6, 6);
        painter.setPen(m_options.textColor);
        painter.drawText(r, Qt::AlignCenter, label(p.key));
    }
}

void OnscreenKeyboard::press(const OnscreenKey &key)
{
    switch (key.kind) {
    case OnscreenKey::Kind::Language:
        // A layout switch is not reported to the owner.
        m_layout = (m_layout + 1) % int(m_options.layouts.size());
        update();
        return;
    case OnscreenKey::Kind::Backspace:
        // Nothing typed here is left, so the press is dropped before onKeyPress; a held BACKSPACE
        // keeps arriving here and erases nothing more.
        if (m_typed.isEmpty())
            return;
        m_typed.chop(1);
        break;
    case OnscreenKey::Kind::Text:
        m_typed += key.text;
        break;
    case OnscreenKey::Kind::Space:
        m_typed += QLatin1Char(' ');
        break;
    case OnscreenKey::Kind::Return:
        m_typed += QLatin1Char('\n');
        break;
    case OnscreenKey::Kind::Shift:
        // Still reported to the owner like any other key; here only the drawn caps change.
        m_capsShown = !m_capsShown;
        update();
        break;
    }
    if (m_options.onKeyPress)
        m_options.onKeyPress(key);
}

void OnscreenKeyboard::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    const std::optional<OnscreenKey> key = keyAt(event->position());
    if (!key)
        return;
    // A new press ends any running repeat and clears the previously held key.
    stopRepeat();
    m_held = key;
    update();
    if (key->kind == OnscreenKey::Kind::Backspace) {
        // Start the repeat before the first erase: the handler may close this keyboard.
        m_repeat.start(repeatMillis, true, [this] { press(OnscreenKey::action(OnscreenKey::Kind::Backspace)); });
    }
    press(*key);
}

void OnscreenKeyboard::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    stopRepeat();
}

void OnscreenKeyboard::hideEvent(QHideEvent *)
{
    stopRepeat();
}

void OnscreenKeyboard::stopRepeat()
{
    m_repeat.stop();
    // Repaints only when a key was drawn held, to show it released.
    if (m_held) {
        m_held.reset();
        update();
    }
}

} // namespace platform::ui
