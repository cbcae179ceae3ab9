/*
 * Implements the list models and painting delegates for the product grid, the search list, the
 * category strip and the table grid. Each model replaces its rows in one model reset: a product
 * snapshot, category cells, or table numbers with their counts. Delegates read the rows through
 * roles or the model's accessors and paint each visible row with QPainter. CardGridView works out
 * a cell size from its width and emits cellSizeChanged, and the product and table delegates read
 * that size on every size hint. The category delegate reads the chosen category from shared screen
 * state, so selectionChanged has to be called after that state changes for the marks to repaint.
 */
#include "Screens/prod_grid.h"
#include "Screens/screen_util.h"

#include "Widgets/category_picture.h"
#include "Widgets/order_screen_states.h"
#include "utils/decimal.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace {

// Fill of the selected category cell; unselected cells are black.
const QColor kAmber(0xff, 0xc1, 0x07);

// Corners have an 8-pixel radius. The default QColor() is invalid, so no border is drawn unless a
// colour is passed. Drawing a border changes the painter's pen, so callers set the pen again
// afterwards.
void roundedCard(QPainter *painter, const QRectF &card, const QColor &fill, const QColor &border = QColor())
{
    QPainterPath path;
    path.addRoundedRect(card, 8, 8);
    painter->fillPath(path, fill);
    if (border.isValid()) {
        painter->setPen(QPen(border, 1.5));
        painter->drawPath(path);
    }
}

} // namespace

// ---- products ----

ProdListModel::ProdListModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_rows(std::make_shared<const RecordList<Prods>>())
{
}

// A null snapshot is swapped for an empty list, so m_rows is never null and at() and rowCount()
// dereference it without a check.
void ProdListModel::setRows(RecordSnapshot<Prods> rows)
{
    beginResetModel();
    m_rows = rows ? std::move(rows) : std::make_shared<const RecordList<Prods>>();
    endResetModel();
}

// Negative or too-large rows give null, so callers test the pointer instead of the row.
std::shared_ptr<const Prods> ProdListModel::at(int row) const
{
    return row >= 0 && std::size_t(row) < m_rows->size() ? (*m_rows)[std::size_t(row)] : nullptr;
}

int ProdListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows->size());
}

QString ProdListModel::priceText(const QString &vlrPrecoReal)
{
    return decimal::format(decimal::numberOr0(vlrPrecoReal), 2);
}

// The product card delegate reads both roles used here: UserRole gives the code and DisplayRole
// the description. Any other role, or a row out of range, gives an empty variant.
QVariant ProdListModel::data(const QModelIndex &index, int role) const
{
    const auto prod = at(index.row());
    if (!prod)
        return {};
    if (role == Qt::DisplayRole)
        return prod->descricao.toString();
    if (role == Qt::UserRole)
        return prod->codProd.toString();
    return {};
}

CardGridView::CardGridView(int perRow, double heightRatio, QWidget *parent)
    : QListView(parent)
    , m_perRow(perRow)
    , m_heightRatio(heightRatio)
{
    screen_util::cardGrid(this);
}

// Cells are resized before the base handler runs, so the list lays out with the new grid size.
void CardGridView::resizeEvent(QResizeEvent *event)
{
    updateCells();
    QListView::resizeEvent(event);
}

// Worked example: width 800, a 16-pixel scroll bar hint and 4 per row give usable 782, side 195,
// and with ratio 1.2 a height of 234. The max with m_perRow keeps the side at least 1 on a tiny
// width.
void CardGridView::updateCells()
{
    // Room for the scroll bar is kept, so the rows do not reflow when it appears.
    const int usable = std::max(m_perRow, width() - verticalScrollBar()->sizeHint().width() - 2);
    const int side = usable / m_perRow;
    const QSize cell(side, std::max(1, int(std::lround(side * m_heightRatio))));
    // Skipping an unchanged size avoids setting the grid again and re-emitting on every resize.
    if (cell == m_cell)
        return;
    m_cell = cell;
    setGridSize(m_cell);
    emit cellSizeChanged(m_cell);
}

ProdCardDelegate::ProdCardDelegate(CardGridView *view, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_view(view)
{
}

// Every card takes the view's current cell size, so the delegate and the grid stay in step.
QSize ProdCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return m_view->cellSize();
}

void ProdCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The margin is 4% of the cell width but at least 2 pixels; a 195-pixel cell gets 7.8.
    const double margin = std::max(2.0, option.rect.width() * 0.04);
    const QRectF card = QRectF(option.rect).adjusted(margin, margin, -margin, -margin);
    // A pressed card (Sunken state) is drawn in a darker grey.
    const bool pressed = option.state & QStyle::State_Sunken;
    roundedCard(painter, card, pressed ? QColor(0xbd, 0xbd, 0xbd) : QColor(0xee, 0xee, 0xee));

    const QRectF inner = card.adjusted(6, 4, -6, -4);
    QFont codeFont = option.font;
    codeFont.setBold(true);
    // Sizes follow setScale; at the default scale 1 the code is 22 pt and the description 14 pt.
    codeFont.setPointSizeF(22 * m_scale);
    painter->setFont(codeFont);
    painter->setPen(Qt::black);
    const double codeHeight = QFontMetricsF(codeFont).height();
    const QRectF codeBox(inner.left(), inner.top(), inner.width(), codeHeight);
    painter->drawText(codeBox, Qt::AlignCenter, index.data(Qt::UserRole).toString());

    QFont textFont = option.font;
    textFont.setPointSizeF(14 * m_scale);
    painter->setFont(textFont);
    const QRectF textBox(inner.left(), codeBox.bottom(), inner.width(), inner.bottom() - codeBox.bottom());
    const QString text = index.data(Qt::DisplayRole).toString();
    // Lines break between words; a single word wider than the card breaks inside it.
    QTextOption wrap(Qt::AlignHCenter | Qt::AlignTop);
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The wrapped height is measured first to choose between plain drawing and the fade; the 0.5
    // tolerance absorbs rounding.
    const QRectF needed = painter->boundingRect(textBox, text, wrap);
    if (needed.height() <= textBox.height() + 0.5) {
        painter->drawText(textBox, text, wrap);
    } else {
        // Too long: the text fades out towards the bottom of the card.
        QLinearGradient fade(textBox.topLeft(), textBox.bottomLeft());
        fade.setColorAt(0.0, Qt::black);
        fade.setColorAt(0.6, Qt::black);
        fade.setColorAt(1.0, QColor(0, 0, 0, 0));
        // The pen carries a vertical gradient that is solid down to 60% of the box, then fades to
        // transparent. The clip cuts off lines that run past the box.
        painter->setPen(QPen(QBrush(fade), 1));
        painter->setClipRect(textBox);
        painter->drawText(textBox, text, wrap);
    }
    // Restoring undoes the clip, pen, font and render hint for the next item.
    painter->restore();
}

// Width follows the view; height is the fixed value from setRowHeight, 60 by default.
QSize SearchRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), m_height);
}

void SearchRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The product is read straight from the model, not through roles, so this delegate paints only
    // on a ProdListModel; any other model gives blank rows.
    const auto *model = qobject_cast<const ProdListModel *>(index.model());
    const auto prod = model ? model->at(index.row()) : nullptr;
    if (!prod)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(option.rect).adjusted(6, 3, -6, -3);
    roundedCard(painter, card, (option.state & QStyle::State_Sunken) ? QColor(0xe0, 0xe0, 0xe0) : Qt::white);
    const QRectF inner = card.adjusted(14, 0, -14, 0);
    painter->setPen(Qt::black);
    QFont codeFont = option.font;
    codeFont.setPointSize(20);
    codeFont.setBold(true);
    QFont textFont = option.font;
    textFont.setPointSize(18);
    // Columns are fractions of the inner width: the code takes 12%; the description starts at 13%
    // and spans 55%, elided; the unit starts at 70% and spans 8%; the price starts at 79% and
    // spans 14%, right-aligned. The rest is left for the arrow.
    const double w = inner.width();
    painter->setFont(codeFont);
    painter->drawText(QRectF(inner.left(), inner.top(), w * 0.12, inner.height()), Qt::AlignVCenter | Qt::AlignLeft, prod->codProd);
    painter->setFont(textFont);
    const QRectF descBox(inner.left() + w * 0.13, inner.top(), w * 0.55, inner.height());
    painter->drawText(descBox, Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(textFont).elidedText(prod->descricao, Qt::ElideRight, int(descBox.width())));
    painter->drawText(QRectF(inner.left() + w * 0.70, inner.top(), w * 0.08, inner.height()), Qt::AlignCenter, prod->flgUnidadeVenda);
    painter->drawText(QRectF(inner.left() + w * 0.79, inner.top(), w * 0.14, inner.height()), Qt::AlignVCenter | Qt::AlignRight,
                      ProdListModel::priceText(prod->vlrPrecoReal));
    // The forward arrow.
    const double a = std::min(inner.height() * 0.35, w * 0.03);
    // The shaft runs from c.x-a to c.x+0.6a, and both head strokes meet at that tip.
    const QPointF c(inner.right() - a, inner.center().y());
    painter->setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawLine(QPointF(c.x() - a, c.y()), QPointF(c.x() + a * 0.6, c.y()));
    painter->drawLine(QPointF(c.x(), c.y() - a * 0.6), QPointF(c.x() + a * 0.6, c.y()));
    painter->drawLine(QPointF(c.x(), c.y() + a * 0.6), QPointF(c.x() + a * 0.6, c.y()));
    painter->restore();
}

// ---- categories ----

CategoryStripModel::CategoryStripModel(QObject *parent)
    : QAbstractListModel(parent)
{
    // An empty list still yields one empty cell, so the strip never has zero rows.
    setCategories({});
}

QPixmap CategoryStripModel::decodePicture(const QString &base64)
{
    // One decoder (and cache) for every category picture: a text that is no picture, or too big
    // to be one, gives none.
    return QPixmap::fromImage(CategoryPicture::decode(base64));
}

void CategoryStripModel::setCategories(const RecordList<Categorias> &cats)
{
    beginResetModel();
    m_cells.clear();
    for (const auto &cat : cats) {
        if (cat->chkAtivo != QLatin1String("T"))
            continue;
        if (m_cells.empty())
            m_cells.push_back(Cell{nullptr, true});
        m_cells.push_back(Cell{cat, false});
    }
    if (m_cells.empty())
        m_cells.push_back(Cell{nullptr, false});
    // One empty cache slot per cell drops the pictures of the previous list.
    m_pictures.assign(m_cells.size(), std::nullopt);
    endResetModel();
}

const CategoryStripModel::Cell *CategoryStripModel::cell(int row) const
{
    return row >= 0 && std::size_t(row) < m_cells.size() ? &m_cells[std::size_t(row)] : nullptr;
}

// The first request decodes and stores the result, even a null pixmap, so a bad picture is never
// decoded twice. m_pictures is mutable so this const accessor can fill it.
QPixmap CategoryStripModel::picture(int row) const
{
    const Cell *c = cell(row);
    if (!c)
        return {};
    std::optional<QPixmap> &picture = m_pictures[std::size_t(row)];
    if (!picture)
        picture = c->category && c->category->imagemBase64 ? decodePicture(*c->category->imagemBase64) : QPixmap();
    return *picture;
}

// Every row is marked changed, because the previously chosen cell is not tracked.
void CategoryStripModel::selectionChanged()
{
    if (!m_cells.empty())
        emit dataChanged(index(0), index(int(m_cells.size()) - 1));
}

int CategoryStripModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cells.size());
}

QVariant CategoryStripModel::data(const QModelIndex &index, int role) const
{
    const Cell *c = cell(index.row());
    if (!c || role != Qt::DisplayRole)
        return {};
    if (c->todos)
        return QStringLiteral("Todos");
    return c->category ? c->category->descricao : QString();
}

CategoryCellDelegate::CategoryCellDelegate(const CategoryStripModel *model, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{
}

// The size comes from setCellSize, 120 by 100 by default.
QSize CategoryCellDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return m_cell;
}

void CategoryCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const CategoryStripModel::Cell *c = m_model->cell(index.row());
    if (!c || (!c->todos && !c->category))
        return; // the empty cell of a strip without categories
    const QString chosen = Prods_ScreenState::catSelected->codCategoria;
    const bool selected = c->todos ? chosen.isEmpty() : c->category->codCategoria == chosen;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF cell = QRectF(option.rect).adjusted(3, 3, -3, -3);
    roundedCard(painter, cell, selected ? kAmber : Qt::black, QColor(0x60, 0x60, 0x60));
    // The bottom 28% of the cell holds the name. A 100-high cell shrinks to 94, so textHeight is
    // 26.32 and the font is 13 pixels.
    const double textHeight = cell.height() * 0.28;
    const QRectF pictureBox = cell.adjusted(6, 6, -6, -textHeight);
    if (c->todos) {
        // A grid of four squares as the "all" icon.
        const double side = std::min(pictureBox.width(), pictureBox.height()) * 0.7;
        const QRectF icon(pictureBox.center().x() - side / 2, pictureBox.center().y() - side / 2, side, side);
        const double gap = side * 0.12;
        const double sq = (side - gap) / 2;
        painter->setPen(Qt::NoPen);
        painter->setBrush(selected ? Qt::black : Qt::white);
        for (int i = 0; i < 4; ++i)
            painter->drawRoundedRect(QRectF(icon.left() + (i % 2) * (sq + gap), icon.top() + (i / 2) * (sq + gap), sq, sq), 3, 3);
    } else if (const QPixmap picture = m_model->picture(index.row()); !picture.isNull()) {
        // The pixmap is scaled to fill the box, so its aspect ratio is not kept.
        painter->drawPixmap(pictureBox.toRect(), picture);
    }
    QFont font = option.font;
    font.setBold(true);
    font.setPixelSize(std::max(8, int(textHeight * 0.5)));
    painter->setFont(font);
    painter->setPen(selected ? Qt::black : Qt::white);
    const QRectF textBox(cell.left() + 2, cell.bottom() - textHeight, cell.width() - 4, textHeight);
    painter->drawText(textBox, Qt::AlignCenter, QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, int(textBox.width())));
    painter->restore();
}

// ---- tables ----

TableCardModel::TableCardModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

// Counts are padded with 0 or cut to the number of tables, so tables without a count get no badge.
void TableCardModel::setTables(std::vector<int> tables, std::vector<int> counts)
{
    beginResetModel();
    m_tables = std::move(tables);
    m_counts = std::move(counts);
    m_counts.resize(m_tables.size(), 0);
    endResetModel();
}

int TableCardModel::tableAt(int row) const
{
    // -1 marks a row out of range.
    return row >= 0 && std::size_t(row) < m_tables.size() ? m_tables[std::size_t(row)] : -1;
}

int TableCardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_tables.size());
}

QVariant TableCardModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (row < 0 || std::size_t(row) >= m_tables.size())
        return {};
    // DisplayRole also gives the table number.
    if (role == TableRole || role == Qt::DisplayRole)
        return m_tables[std::size_t(row)];
    if (role == CountRole)
        return m_counts[std::size_t(row)];
    return {};
}

TableCardDelegate::TableCardDelegate(CardGridView *view, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_view(view)
{
}

QSize TableCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return m_view->cellSize();
}

void TableCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The margin is 8% of the cell width but at least 4 pixels.
    const double margin = std::max(4.0, option.rect.width() * 0.08);
    const QRectF card = QRectF(option.rect).adjusted(margin, margin, -margin, -margin);
    roundedCard(painter, card, (option.state & QStyle::State_Sunken) ? QColor(0xbd, 0xbd, 0xbd) : QColor(0xee, 0xee, 0xee));
    QFont font = option.font;
    font.setBold(true);
    // The number is 42% of the card height, at least 10 pixels.
    font.setPixelSize(std::max(10, int(card.height() * 0.42)));
    painter->setFont(font);
    painter->setPen(Qt::black);
    painter->drawText(card, Qt::AlignCenter, QString::number(index.data(TableCardModel::TableRole).toInt()));
    const int count = index.data(TableCardModel::CountRole).toInt();
    // The badge is drawn only for a positive count. Its radius is 16% of the card width, at least
    // 8. Its centre sits 0.6r in from the top-right corner, so the circle overhangs the card edge
    // by 0.4r.
    if (count > 0) {
        const double r = std::max(8.0, card.width() * 0.16);
        const QPointF centre(card.right() - r * 0.6, card.top() + r * 0.6);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0xd3, 0x2f, 0x2f));
        painter->drawEllipse(centre, r, r);
        QFont small = option.font;
        small.setBold(true);
        small.setPixelSize(std::max(8, int(r * 1.1)));
        painter->setFont(small);
        painter->setPen(Qt::white);
        painter->drawText(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), Qt::AlignCenter, QString::number(count));
    }
    painter->restore();
}
