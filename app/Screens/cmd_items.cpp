/*
 * Turns a comanda's list of consumed items into rows on one list view. The model holds the list
 * and gives each column's text by role. The delegate paints those texts into fixed shares of the
 * row, plus a remove button. The view maps a tap back to a row. All three place columns through
 * span(), so the painted cells, the button and the hit test agree on the same x ranges; the
 * delegate's scale is set from outside before layout.
 */
#include "Screens/cmd_items.h"

#include "Screens/cmd_icons.h"
#include "utils/decimal.h"
#include "utils/imp_text_formatter.h"
#include "platform/ui/touch.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace cmd_items {

namespace {

// The shares, in Column order, add up to 1.00, so the seven columns fill the whole row width; the
// description takes a third of it.
const double kShares[ColumnCount] = {0.33, 0.07, 0.10, 0.13, 0.14, 0.09, 0.14};

} // namespace

QString title(Column column)
{
    switch (column) {
    case Descricao: return QStringLiteral("Descrição");
    case Un: return QStringLiteral("Un");
    case Qtd: return QStringLiteral("Qtd.");
    case Preco: return QStringLiteral("Preço");
    case PrecoTotal: return QStringLiteral("Preço Total");
    case Vend: return QStringLiteral("Vend.");
    case Acao: return QStringLiteral("Ação");
    case ColumnCount: break;
    }
    return {};
}

double share(Column column)
{
    return column >= 0 && column < ColumnCount ? kShares[column] : 0.0;
}

// Both edges come from the running sum of the shares before the column, added in the same order
// each time. One column's right edge is therefore exactly the next one's left edge, and rounding
// leaves no gap or overlap. For a 1000-pixel row, Un starts at 0.33 and ends at 0.40, giving the
// range 330 to 400.
QPair<int, int> span(Column column, int width)
{
    double left = 0;
    for (int c = 0; c < column; ++c)
        left += kShares[c];
    const int x0 = int(std::lround(left * width));
    const int x1 = int(std::lround((left + kShares[column]) * width));
    return {x0, x1};
}

QString moneyText(const QString &value)
{
    return QStringLiteral("R$") + decimal::formatCents(decimal::cents(value), u',');
}

QString qtdText(const CmdProds &item)
{
    // Every unit is read in thousandths. Only "UN" is then divided by 1000 and rounded to a whole
    // count, so 2000 thousandths shows as 2.
    const qint64 milesimos = decimal::thousandths(item.vlrQtde);
    if (item.flgUnidadeVenda == QLatin1String("UN"))
        return decimal::formatUnits(decimal::divideRounded(milesimos, 1000), 0);
    return decimal::formatUnits(milesimos, 3);
}

// Each line's total and fee are summed as whole cents, so the figures carry no floating-point
// drift; temTaxa stays set once any line has a fee.
Totais totais(const RecordList<CmdProds> &items)
{
    Totais out;
    for (const auto &item : items) {
        out.subtotal += decimal::cents(item->vlrTotal);
        out.taxa += decimal::cents(item->acrescimo);
        // On by the number itself, not its cents: a fee of 0.004 shows R$ 0,00 but is on, as the
        // receipt counts it.
        out.temTaxa = out.temTaxa || ImpTextFormatter::temTaxa(*item);
    }
    return out;
}

} // namespace cmd_items

using namespace cmd_items;

CmdItemsModel::CmdItemsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void CmdItemsModel::setItens(RecordList<CmdProds> items)
{
    // This is a full reset rather than row inserts: the whole list is swapped, and attached views
    // drop every row they had.
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

int CmdItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QString CmdItemsModel::text(int row, Column column) const
{
    if (row < 0 || row >= int(m_items.size()))
        return {};
    const CmdProds &item = *m_items[size_t(row)];
    switch (column) {
    case Descricao: return item.descricao;
    case Un: return item.flgUnidadeVenda;
    case Qtd: return qtdText(item);
    case Preco: return moneyText(item.vlrPreco);
    case PrecoTotal: return moneyText(item.vlrTotal);
    case Vend: return item.codVend;
    // The action column has no text, because the delegate paints a button there instead.
    case Acao:
    case ColumnCount: break;
    }
    return {};
}

QVariant CmdItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    // DisplayRole falls through to the description, so a plain view still shows a readable text.
    case Qt::DisplayRole:
    case DescricaoRole: return text(index.row(), Descricao);
    case UnRole: return text(index.row(), Un);
    case QtdRole: return text(index.row(), Qtd);
    case PrecoRole: return text(index.row(), Preco);
    case PrecoTotalRole: return text(index.row(), PrecoTotal);
    case VendRole: return text(index.row(), Vend);
    default: return {};
    }
}

CmdItemDelegate::CmdItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

int CmdItemDelegate::rowHeight() const
{
    // The row height follows the scale but never drops below 24 pixels: at scale 0.4, 52 × 0.4 =
    // 20.8 rounds to 21, so 24 is used.
    return std::max(24, int(std::lround(52 * m_scale)));
}

QSize CmdItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), rowHeight());
}

void CmdItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    painter->fillRect(r, index.row() % 2 == 0 ? QColor(0x2a, 0x2a, 0x2a) : QColor(0x36, 0x36, 0x36));

    QFont font = option.font;
    font.setPixelSize(std::max(9, int(std::lround(17 * m_scale))));
    painter->setFont(font);
    painter->setPen(Qt::white);
    const int pad = std::max(4, int(std::lround(10 * m_scale)));
    // Indexed by column number, so this order must match Descricao through Vend in the Column
    // enum.
    static const int roles[] = {CmdItemsModel::DescricaoRole, CmdItemsModel::UnRole, CmdItemsModel::QtdRole,
                                CmdItemsModel::PrecoRole, CmdItemsModel::PrecoTotalRole, CmdItemsModel::VendRole};
    for (int c = Descricao; c < Acao; ++c) {
        const auto [x0, x1] = span(Column(c), r.width());
        // Each text cell is its column's span minus the padding on both sides, and is never
        // narrower than zero.
        const QRect cell(r.left() + x0 + pad, r.top(), std::max(0, x1 - x0 - 2 * pad), r.height());
        QString text = index.data(roles[c]).toString();
        // The description is the one text that may not fit: it ends with an ellipsis.
        if (c == Descricao)
            text = painter->fontMetrics().elidedText(text, Qt::ElideRight, cell.width());
        painter->drawText(cell, Qt::AlignVCenter | (c == Descricao ? Qt::AlignLeft : Qt::AlignCenter), text);
    }

    // The remove button.
    const auto [a0, a1] = span(Acao, r.width());
    // The button is a square 72% of the row height, centred in the action column. For a 52-pixel
    // row that is 37 pixels, with a 22-pixel bin glyph inside.
    const int side = int(std::lround(r.height() * 0.72));
    const QRect button(r.left() + (a0 + a1 - side) / 2, r.top() + (r.height() - side) / 2, side, side);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0xc6, 0x28, 0x28));
    painter->drawRoundedRect(button, side * 0.2, side * 0.2);
    const int glyph = int(std::lround(side * 0.6));
    painter->drawPixmap(button.left() + (side - glyph) / 2, button.top() + (side - glyph) / 2,
                        cmd_icons::bin(glyph, Qt::white));
    painter->restore();
}

CmdItemsView::CmdItemsView(QWidget *parent)
    : QListView(parent)
    , m_delegate(new CmdItemDelegate(this))
{
    setItemDelegate(m_delegate);
    // Every row takes its height from one sizeHint. Selection, focus and horizontal scrolling are
    // off, so a row reacts only through its remove button, and finger drags scroll the list per
    // pixel.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("QListView { background: #1f1f1f; }"));
    platform::ui::touch::scrollByFinger(this);
}

QPoint CmdItemsView::acaoCenter(int row) const
{
    // This uses the same span() as paint(), so the point lands on the painted button's centre.
    const QRect r = visualRect(model()->index(row, 0));
    const auto [a0, a1] = span(Acao, r.width());
    return QPoint(r.left() + (a0 + a1) / 2, r.center().y());
}

void CmdItemsView::mouseReleaseEvent(QMouseEvent *event)
{
    // The base handler runs first. Then a release anywhere inside the action column's x range, not
    // only on the painted square, counts as a tap on that row's remove button.
    QListView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    const QRect r = visualRect(index);
    const auto [a0, a1] = span(Acao, r.width());
    const int x = event->position().toPoint().x() - r.left();
    if (x >= a0 && x < a1)
        emit acaoClicked(index.row());
}
