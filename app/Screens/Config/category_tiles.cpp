/*
 * Keeps category tiles in a list model and draws them. setCategories rebuilds the model from a
 * snapshot and decodes each picture once, at pictureSize, so painting only draws stored images.
 * The optional removal tile is row 0 and has a null category. The delegate reads tiles by row
 * straight from the model and uses the display text as the caption. The view reports taps by row,
 * and setChosen repaints only the previous and the new chosen row.
 */
#include "Screens/Config/category_tiles.h"

#include "Widgets/category_picture.h"
#include "platform/ui/touch.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

CategoryTileModel::CategoryTileModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void CategoryTileModel::setCategories(RecordSnapshot<Categorias> cats, bool withRemoval, QSize pictureSize)
{
    beginResetModel();
    m_tiles.clear();
    // A reset gives rows new meanings, so the old choice is cleared.
    m_chosen = -1;
    // The removal tile goes first, so with it three categories fill rows 1 to 3.
    if (withRemoval)
        m_tiles.push_back(Tile{});
    // An empty snapshot leaves only the removal tile, if one was asked for.
    if (cats) {
        for (const auto &cat : *cats) {
            QImage picture;
            // A category without an image keeps a null QImage, and paint then draws the "no
            // picture" image.
            if (cat->imagemBase64)
                picture = CategoryPicture::decode(*cat->imagemBase64, pictureSize);
            m_tiles.push_back(Tile{cat, picture});
        }
    }
    endResetModel();
}

const CategoryTileModel::Tile *CategoryTileModel::tile(int row) const
{
    // Rows out of range, including -1 for "none", give nullptr, and every caller checks for it.
    return row >= 0 && size_t(row) < m_tiles.size() ? &m_tiles[size_t(row)] : nullptr;
}

void CategoryTileModel::setChosen(int row)
{
    // exchange stores the new row and returns the old one; choosing the same row again repaints
    // nothing.
    const int before = std::exchange(m_chosen, row);
    if (before == row)
        return;
    // tile() skips -1 and rows past the end; going from row 2 to row 5 repaints those two rows
    // only.
    if (tile(before))
        emit dataChanged(index(before), index(before));
    if (tile(row))
        emit dataChanged(index(row), index(row));
}

int CategoryTileModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_tiles.size());
}

QVariant CategoryTileModel::data(const QModelIndex &index, int role) const
{
    const Tile *t = tile(index.row());
    if (!t || role != Qt::DisplayRole)
        return {};
    // Other tiles read "codCategoria-descricao", for example "12-Frutas".
    if (!t->category)
        return QStringLiteral("Remover associação");
    return t->category->codCategoria + QLatin1Char('-') + t->category->descricao;
}

CategoryTileDelegate::CategoryTileDelegate(const CategoryTileModel *model, Style style, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_style(style)
{
}

void CategoryTileDelegate::setSizes(QSize cell, QSize picture, int removalIcon)
{
    m_cell = cell;
    m_picture = picture;
    // A value of zero or less keeps the current icon size, which is 60 by default.
    if (removalIcon > 0)
        m_removalIcon = removalIcon;
}

QSize CategoryTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Every tile gets the same size, which matches setUniformItemSizes in the view.
    return m_cell;
}

void CategoryTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const CategoryTileModel::Tile *tile = m_model->tile(index.row());
    if (!tile)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // A 4 px margin on each side, so a 160 x 200 cell is drawn in 152 x 192.
    const QRect cell = option.rect.adjusted(4, 4, -4, -4);
    const QString caption = index.data(Qt::DisplayRole).toString();
    if (m_style == Style::Grid) {
        // The box is centred horizontally: a cell 152 wide with a picture 150 wide gives a left
        // offset of 1; drawImage stretches the picture to fill the box.
        const QRect box(cell.left() + (cell.width() - m_picture.width()) / 2, cell.top(), std::min(m_picture.width(), cell.width()),
                        m_picture.height());
        painter->fillRect(box, Qt::black);
        const QImage &picture = tile->picture.isNull() ? CategoryPicture::semFotoAsset() : tile->picture;
        painter->drawImage(box, picture);
        // Categories whose chkAtivo is "F" get a translucent grey veil over the picture.
        if (tile->category && tile->category->chkAtivo == QLatin1String("F"))
            painter->fillRect(box, QColor(128, 128, 128, 140));
        QFont font = option.font;
        font.setPixelSize(18);
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(Qt::black);
        // The caption runs from 4 px below the box down to the bottom of the cell.
        const QRect text(cell.left(), box.bottom() + 4, cell.width(), cell.bottom() - box.bottom() - 4);
        painter->drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, caption);
    } else {
        const bool chosen = m_model->chosen() == index.row();
        QPainterPath frame;
        frame.addRoundedRect(QRectF(cell), 10, 10);
        painter->fillPath(frame, chosen ? QColor(0x19, 0x76, 0xd2) : QColor(Qt::white));
        painter->setPen(QPen(QColor(0xbd, 0xbd, 0xbd), 1));
        painter->drawPath(frame);
        // The strip uses a fixed 150 x 150 box and ignores m_picture.
        const QRect box(cell.left() + (cell.width() - 150) / 2, cell.top() + 6, 150, 150);
        if (!tile->category) {
            // The removal icon: a red disc with a white bar.
            const int side = std::min(m_removalIcon, 150);
            const QRectF disc(box.center().x() - side / 2.0, box.center().y() - side / 2.0, side, side);
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(0xd3, 0x2f, 0x2f));
            painter->drawEllipse(disc);
            painter->setBrush(Qt::white);
            // The bar is 56 % of the side wide and 14 % high, centred on the disc: for a side of
            // 60 it is 33.6 x 8.4 and starts 13.2 px in from the left.
            painter->drawRoundedRect(QRectF(disc.left() + side * 0.22, disc.center().y() - side * 0.07, side * 0.56, side * 0.14), 3, 3);
        } else {
            const QImage &picture = tile->picture.isNull() ? CategoryPicture::semFotoImage() : tile->picture;
            painter->drawImage(box, picture);
        }
        QFont font = option.font;
        font.setPixelSize(14);
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(chosen ? Qt::white : Qt::black);
        const QRect text(cell.left() + 4, box.bottom() + 4, cell.width() - 8, cell.bottom() - box.bottom() - 4);
        painter->drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, caption);
    }
    // Restores the render hints, font, pen and brush set above, so later tiles start clean.
    painter->restore();
}

CategoryTileView::CategoryTileView(bool strip, QWidget *parent)
    : QListView(parent)
{
    // Taps are reported through the tapped signal, and the highlight comes from setChosen rather
    // than from selection.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    setMovement(QListView::Static);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    platform::ui::touch::scrollByFinger(this);
    // With wrapping off, the strip is one horizontal row; the grid wraps, and Adjust lays it out
    // again on resize.
    setFlow(QListView::LeftToRight);
    if (strip) {
        setWrapping(false);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        setViewMode(QListView::IconMode);
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
}

void CategoryTileView::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside every tile gives an invalid index, and then no signal is emitted.
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mouseReleaseEvent(event);
    if (index.isValid() && event->button() == Qt::LeftButton)
        emit tapped(index.row());
}
