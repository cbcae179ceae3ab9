/*
 * Provides the card list pieces: CardModel holds a vector of Card values and hands the delegate a
 * pointer into it through CardRole. CardDelegate paints a card either as a printer tile (optional
 * icon, centred title, italic subtitle) or as a settings row (code, description, counter, arrow,
 * switch). CardView sets up a QListView for one of three flows and turns left-button releases into
 * tapped(row, onSwitch). Painting and hit-testing of the switch both go through
 * CardDelegate::switchRect, so they agree on where it sits. configBar builds the black bar whose
 * back button pops the screen.
 */
#include "Screens/Config/config_cards.h"

#include "Widgets/navigation.h"
#include "platform/app_context.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/touch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPushButton>

CardModel::CardModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void CardModel::setCards(std::vector<Card> cards)
{
    // Resetting tells views that every row may have changed. The move assignment also ends the
    // life of any Card pointer that data() handed out for the old vector.
    beginResetModel();
    m_cards = std::move(cards);
    endResetModel();
}

int CardModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has children, so any valid parent reports zero rows.
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant CardModel::data(const QModelIndex &index, int role) const
{
    // Rows outside the vector give an empty QVariant, which paint() reads as a null pointer and
    // then skips.
    if (index.row() < 0 || index.row() >= int(m_cards.size()))
        return {};
    const Card &card = m_cards[size_t(index.row())];
    if (role == Qt::DisplayRole)
        return card.title;
    if (role == CardRole)
        return QVariant::fromValue(static_cast<const void *>(&card));
    return {};
}

CardDelegate::CardDelegate(Shape shape, QSize size, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_shape(shape)
    , m_size(size)
{
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Row cards span the view's width less 4 pixels at the given height: a 600-pixel-wide view
    // gives 596 by m_size.height(). Printer cards, and rows with no widget in the option, take the
    // fixed size.
    if (m_shape == Shape::Row && option.widget)
        return QSize(option.widget->width() - 4, m_size.height());
    return m_size;
}

QRect CardDelegate::switchRect(const QRect &cell)
{
    // The switch is 56 by 28, vertically centred, with its right edge 20 pixels in from the cell's
    // right (76 − 56). For a cell spanning x 0..599 and y 0..63 (center().y() = 31) it covers x
    // 523..578 and y 17..44.
    return QRect(cell.right() - 76, cell.center().y() - 14, 56, 28);
}

namespace {

// Loaded once per path through Qt's own cache, which goes away with the application (a static
// pixmap would outlive it).
QPixmap printerIcon()
{
    // The asset path doubles as the cache key. A failed load leaves the pixmap null and inserts
    // nothing, so the next call tries again.
    const QString path = platform::assetPath(QStringLiteral("assets/icons/printer.png"));
    QPixmap icon;
    if (!QPixmapCache::find(path, &icon) && icon.load(path))
        QPixmapCache::insert(path, icon);
    return icon;
}

} // namespace

void CardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The pointer comes from CardModel::data. A model without CardRole, or a row out of range,
    // yields null, and nothing is drawn.
    const auto *card = static_cast<const Card *>(index.data(CardModel::CardRole).value<const void *>());
    if (!card)
        return;
    // save and restore bracket every pen, font and brush change, so the painter reaches the next
    // item unchanged. The printer branch restores before its early return.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Each card is inset 4 pixels on every side, so neighbouring cards keep an 8-pixel gap between
    // them.
    const QRectF box = QRectF(option.rect).adjusted(4, 4, -4, -4);
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    painter->fillPath(path, Qt::white);
    // Frame priority: chosen wins (blue, 3 px), then whiteBorder (white, 1 px), otherwise grey at
    // 1 px. whiteBorder has no effect on a chosen card.
    const QColor frame = card->chosen ? QColor(0x19, 0x76, 0xd2) : card->whiteBorder ? QColor(Qt::white) : QColor(0xbd, 0xbd, 0xbd);
    painter->setPen(QPen(frame, card->chosen ? 3 : 1));
    painter->drawPath(path);

    QFont bold = option.font;
    bold.setBold(true);
    bold.setPixelSize(16);
    QFont small = option.font;
    small.setPixelSize(12);
    if (m_shape == Shape::Printer) {
        // Content starts 8 pixels below the top. A 48-pixel icon pushes the title down by 52,
        // which is the icon plus 4 of spacing.
        double top = box.top() + 8;
        if (card->icon) {
            const QPixmap icon = printerIcon();
            const QRectF iconBox(box.center().x() - 24, top, 48, 48);
            // An icon that fails to load still reserves its 52 pixels, so titles line up across
            // cards whether or not the image loaded.
            if (!icon.isNull())
                painter->drawPixmap(iconBox.toRect(), icon);
            top += 52;
        }
        painter->setPen(Qt::black);
        painter->setFont(bold);
        const QRectF titleBox(box.left() + 6, top, box.width() - 12, 22);
        // The title is elided with the bold font's metrics to the box width, which is the card
        // width less 12.
        painter->drawText(titleBox, Qt::AlignCenter, painter->fontMetrics().elidedText(card->title, Qt::ElideRight, int(titleBox.width())));
        // The subtitle sits directly below the 22-pixel title line. Italics are set only on the
        // local copy of the font.
        if (!card->subtitle.isEmpty()) {
            small.setItalic(true);
            painter->setFont(small);
            painter->setPen(QColor(0x61, 0x61, 0x61));
            const QRectF subBox(box.left() + 6, top + 22, box.width() - 12, 18);
            painter->drawText(subBox, Qt::AlignCenter, painter->fontMetrics().elidedText(card->subtitle, Qt::ElideRight, int(subBox.width())));
        }
        painter->restore();
        return;
    }

    // A row: code, description, then the counter and arrow or the switch at the right.
    QFont plain = option.font;
    plain.setPixelSize(16);
    painter->setPen(Qt::black);
    painter->setFont(bold);
    // The code column is a fixed 70 pixels, starting 16 in. The description starts 8 pixels after
    // it and is 300 pixels narrower than the card, which leaves room at the right for the counter,
    // arrow and switch.
    const QRectF codeBox(box.left() + 16, box.top(), 70, box.height());
    painter->drawText(codeBox, Qt::AlignVCenter | Qt::AlignLeft, card->title);
    painter->setFont(plain);
    const QRectF descBox(codeBox.right() + 8, box.top(), box.width() - 300, box.height());
    painter->drawText(descBox, Qt::AlignVCenter | Qt::AlignLeft, card->subtitle);
    // right moves leftwards from 16 pixels inside the edge. The arrow, when present, takes 32
    // pixels, and the counter's 90-pixel box then ends where the arrow begins.
    double right = box.right() - 16;
    if (card->arrow) {
        painter->setPen(QPen(QColor(0x42, 0x42, 0x42), 2.5, Qt::SolidLine, Qt::RoundCap));
        // The chevron is two 2.5-pixel round-capped strokes that meet 8 pixels left of right. Each
        // leg is 5 wide and 8 tall.
        const QPointF c(right - 8, box.center().y());
        painter->drawLine(c + QPointF(-5, -8), c);
        painter->drawLine(c + QPointF(-5, 8), c);
        right -= 32;
    }
    if (!card->trailing.isEmpty()) {
        painter->setPen(Qt::black);
        painter->setFont(bold);
        painter->drawText(QRectF(right - 90, box.top(), 90, box.height()), Qt::AlignVCenter | Qt::AlignRight, card->trailing);
    }
    // switchRect places the switch on option.rect, not on the right cursor, so the switch does not
    // move with the arrow or counter. A nullopt switchOn draws no switch; a present false draws it
    // off.
    if (card->switchOn) {
        const QRectF track = switchRect(option.rect);
        QPainterPath trackPath;
        trackPath.addRoundedRect(track, track.height() / 2, track.height() / 2);
        const bool on = *card->switchOn;
        painter->fillPath(trackPath, on ? QColor(0x64, 0xb5, 0xf6) : QColor(0xbd, 0xbd, 0xbd));
        // The knob diameter is the track height less 4, which is 24 for the 28-pixel track, inset
        // 2 pixels. When on it sits at the right end, when off at the left.
        const double d = track.height() - 4;
        const QRectF knob(on ? track.right() - d - 2 : track.left() + 2, track.top() + 2, d, d);
        painter->setPen(Qt::NoPen);
        painter->setBrush(on ? QColor(0x19, 0x76, 0xd2) : QColor(0xfa, 0xfa, 0xfa));
        painter->drawEllipse(knob);
    }
    painter->restore();
}

CardView::CardView(Flow flow, CardDelegate::Shape shape, QSize cardSize, QWidget *parent)
    : QListView(parent)
    , m_flow(flow)
    , m_cardSize(cardSize)
{
    // The delegate is parented to the view and given the same cardSize, which it returns as its
    // size hint.
    setItemDelegate(new CardDelegate(shape, cardSize, this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // With uniform sizes the view measures one item for all of them. This matches a size hint that
    // does not depend on the index.
    setUniformItemSizes(true);
    setMovement(QListView::Static);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    platform::ui::touch::scrollByFinger(this);
    if (flow == Flow::Strip) {
        setFlow(QListView::LeftToRight);
        setWrapping(false);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A strip shows a single row of cards, so its height is fixed at the card height plus 18.
        setFixedHeight(cardSize.height() + 18);
    } else if (flow == Flow::Grid) {
        setViewMode(QListView::IconMode);
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        // This is the first grid cell size. resizeEvent replaces it with a third of the viewport
        // width once the view has a size.
        setGridSize(cardSize);
    } else {
        setFlow(QListView::TopToBottom);
        setResizeMode(QListView::Adjust);
    }
}

void CardView::mouseReleaseEvent(QMouseEvent *event)
{
    // The base handler runs first so QListView finishes its own release handling. After that, only
    // left-button releases over an item emit, and taps in the gaps between cards are ignored.
    QListView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || event->button() != Qt::LeftButton)
        return;
    // This uses the same switchRect as the delegate, applied to the item's visual rect, in
    // viewport coordinates like the event position. A tap counts as on the switch even for a card
    // that has no switch.
    const bool onSwitch = CardDelegate::switchRect(visualRect(index)).contains(event->position().toPoint());
    emit tapped(index.row(), onSwitch);
}

void CardView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    if (m_flow == Flow::Grid) {
        // Three columns across the width.
        const int side = std::max(60, (viewport()->width() - 2) / 3);
        setGridSize(QSize(side, m_cardSize.height()));
    } else if (m_flow == Flow::Column) {
        // Column rows take their width from the view (see CardDelegate::sizeHint), so a new width
        // needs the items laid out again.
        doItemsLayout();
    }
}

QFrame *configBar(QWidget *screen, const QString &title, QPushButton *action)
{
    auto *bar = new platform::ui::AppBar(title);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("QFrame#appBar { background: black; } QLabel { color: white; }"
                                      "QPushButton { color: white; background: transparent; border: none; font-size: 16px; }"));
    // The AppBar's layout is taken to be a QHBoxLayout. The back button goes in at index 0, ahead
    // of what the bar already holds.
    auto *layout = static_cast<QHBoxLayout *>(bar->layout());
    if (auto *label = bar->findChild<QLabel *>())
        label->setAlignment(Qt::AlignCenter);
    auto *back = new QPushButton(QStringLiteral("←"));
    back->setObjectName(QStringLiteral("backButton"));
    back->setFocusPolicy(Qt::NoFocus);
    // The back button is 150 wide when there is an action, matching the action's 150. Otherwise it
    // is 48, with a 48 spacer at the right, so the title stays centred either way.
    back->setFixedWidth(action ? 150 : 48);
    back->setStyleSheet(QStringLiteral("text-align: left; font-size: 24px;"));
    // screen is the connection's context, so the lambda is dropped along with the screen. A click
    // pops that screen from navigation.
    QObject::connect(back, &QPushButton::clicked, screen, [screen] { Navigation::pop(screen); });
    layout->insertWidget(0, back);
    if (action) {
        action->setFocusPolicy(Qt::NoFocus);
        action->setFixedWidth(150);
        layout->addWidget(action);
    } else {
        layout->addSpacing(48);
    }
    return bar;
}
