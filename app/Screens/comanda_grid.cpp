/*
 * Turns one snapshot of open comandas into a grid of painted cards. The model sorts the rows once,
 * in setComandas, before it resets, and serves three texts by role: number, formatted total and
 * time. The delegate paints each index as a rounded grey card with those three texts stacked, each
 * sized by fittedPixelSize. The view derives a square cell from its own width on every resize. It
 * hands that cell both to the delegate, whose sizeHint returns it, and to setGridSize, so the two
 * never disagree.
 */
#include "Screens/comanda_grid.h"
#include "Screens/screen_util.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Trims, then parses as an integer: "  12 " gives 12, while "12a" or an empty text gives nothing,
// which sortByNumber then treats as not a number.
std::optional<qlonglong> wholeNumber(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// The pixel size at which `text` in `font` is `width` wide, no taller than `maxHeight`.
int fittedPixelSize(QFont font, const QString &text, double width, double maxHeight)
{
    // Measures at 100 px and scales linearly: a text 250 px wide at 100 px, fitted to a width of
    // 50, gives 20 px. A height of 120 at 100 px with maxHeight 18 caps that at 15. The result is
    // floored and is at least 1.
    font.setPixelSize(100);
    const QFontMetricsF metrics(font);
    // An empty text is measured as a space, and any advance below 1 counts as 1, so neither
    // division can be by zero.
    const double at100 = std::max(1.0, metrics.horizontalAdvance(text.isEmpty() ? QStringLiteral(" ") : text));
    double size = 100.0 * width / at100;
    size = std::min(size, 100.0 * maxHeight / std::max(1.0, metrics.height()));
    return std::max(1, int(std::floor(size)));
}

} // namespace

ComandaGridModel::ComandaGridModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ComandaGridModel::sortByNumber(RecordList<Comanda> &rows)
{
    // Two whole numbers compare by value; a whole number goes before a non-number; two non-numbers
    // compare equal, so stable_sort keeps their order: "10", "x", "2", "y" becomes "2", "10", "x",
    // "y".
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        const auto ka = wholeNumber(a->numComanda);
        const auto kb = wholeNumber(b->numComanda);
        if (ka && kb)
            return *ka < *kb;
        return ka.has_value() && !kb.has_value();
    });
}

void ComandaGridModel::setComandas(RecordList<Comanda> rows)
{
    // Sorted before the reset, so attached views never see the rows unsorted.
    sortByNumber(rows);
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

std::shared_ptr<const Comanda> ComandaGridModel::at(int row) const
{
    // A row out of range gives null, which data turns into an empty QVariant.
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)] : nullptr;
}

int ComandaGridModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString ComandaGridModel::totalText(const QString &vlrTotal)
{
    bool ok = false;
    // "12.5" shows as "R$12.50"; "abc", or a value that parses as infinite, shows as "R$0.00".
    double value = vlrTotal.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        value = 0;
    return QStringLiteral("R$") + QString::number(value, 'f', 2);
}

QVariant ComandaGridModel::data(const QModelIndex &index, int role) const
{
    const auto record = at(index.row());
    if (!record)
        return {};
    switch (role) {
    case NumberRole:
        return record->numComanda;
    case TotalRole:
        return totalText(record->vlrTotal);
    case HoraRole:
        return record->hora;
    default:
        return {};
    }
}

ComandaCardDelegate::ComandaCardDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QSize ComandaCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return m_cell;
}

void ComandaCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The margin is 5 % of the cell's width, at least 2 px: a 120 px cell leaves a 6 px border on
    // each side.
    const double margin = std::max(2.0, option.rect.width() * 0.05);
    const QRectF card = QRectF(option.rect).adjusted(margin, margin, -margin, -margin);
    QPainterPath path;
    path.addRoundedRect(card, 8, 8);
    // A pressed or a selected card is shaded darker.
    const bool pressed = (option.state & QStyle::State_Sunken) || (option.state & QStyle::State_Selected);
    painter->fillPath(path, pressed ? QColor(0xbd, 0xbd, 0xbd) : QColor(0xe0, 0xe0, 0xe0));

    const QString texts[] = {index.data(ComandaGridModel::NumberRole).toString(),
                             index.data(ComandaGridModel::TotalRole).toString(),
                             index.data(ComandaGridModel::HoraRole).toString()};
    const QColor colours[] = {Qt::black, QColor(0x8b, 0, 0), Qt::black};
    const double lineHeight = card.height() / 3.0;
    // The text box never exceeds 90 % of the card, so a wide box set through setTextBoxWidth
    // cannot push text past the card's edges.
    const double box = std::min(m_textBox, card.width() * 0.9);
    for (int i = 0; i < 3; ++i) {
        QFont font = option.font;
        font.setBold(i == 0);
        // Each line gets a third of the card's height, and its text may take 90 % of that.
        font.setPixelSize(fittedPixelSize(font, texts[i], box, lineHeight * 0.9));
        painter->setFont(font);
        painter->setPen(colours[i]);
        const QRectF line(card.left(), card.top() + i * lineHeight, card.width(), lineHeight);
        painter->drawText(line, Qt::AlignCenter, texts[i]);
    }
    painter->restore();
}

ComandaGridView::ComandaGridView(QWidget *parent)
    : QListView(parent)
    , m_delegate(new ComandaCardDelegate(this))
{
    setObjectName(QStringLiteral("comandaGrid"));
    screen_util::cardGrid(this);
    setItemDelegate(m_delegate);
}

void ComandaGridView::setTextBoxWidth(double width)
{
    m_delegate->setTextBoxWidth(width);
    // The delegate keeps the width without telling the view, so the viewport is repainted here.
    viewport()->update();
}

void ComandaGridView::resizeEvent(QResizeEvent *event)
{
    // Cells are sized before the base handler runs, so the relayout it triggers already uses the
    // new grid size.
    updateCells();
    QListView::resizeEvent(event);
}

void ComandaGridView::updateCells()
{
    // Room for the scroll bar is kept, so the row does not reflow when it appears.
    const int usable = std::max(perRow, width() - verticalScrollBar()->sizeHint().width() - 2);
    const int side = usable / perRow;
    // An unchanged side skips setGridSize and the relayout it would cause.
    if (side == m_cell.width())
        return;
    m_cell = QSize(side, side);
    m_delegate->setCellSize(m_cell);
    setGridSize(m_cell);
}
