#pragma once
// The consumed items of a comanda as rows: a model over one list of items, a delegate that paints
// each row in the screen's columns, and the view that tells which row's remove button was tapped.
// A long comanda stays one model and one view, never a widget per row.

#include "mapClass/cmd_prods.h"
#include "mapClass/record_rules.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

namespace cmd_items {

// The columns, left to right, with their share of the row's width.
enum Column { Descricao, Un, Qtd, Preco, PrecoTotal, Vend, Acao, ColumnCount };
QString title(Column column);
double share(Column column);
// The x range of `column` in a row `width` pixels wide.
QPair<int, int> span(Column column, int width);

// "R$" and the amount with two decimals and a comma, no blank: "R$12,50". A text that is not a
// number shows R$0,00.
QString moneyText(const QString &value);
// The quantity: no decimals for "UN", three otherwise; 0 when it is not a number.
QString qtdText(const CmdProds &item);

// The comanda's figures in cents: the lines' totals, the lines' fees, and whether any line has
// a fee above zero.
struct Totais
{
    qint64 subtotal = 0;
    qint64 taxa = 0;
    bool temTaxa = false;
    qint64 total() const { return subtotal + taxa; }
};
Totais totais(const RecordList<CmdProds> &items);

} // namespace cmd_items

class CmdItemsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // One role per column's text; DisplayRole gives the description.
    enum Role { DescricaoRole = Qt::UserRole + 1, UnRole, QtdRole, PrecoRole, PrecoTotalRole, VendRole };

    explicit CmdItemsModel(QObject *parent = nullptr);

    void setItens(RecordList<CmdProds> items);
    const RecordList<CmdProds> &itens() const { return m_items; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // The text of `column` in `row`.
    QString text(int row, cmd_items::Column column) const;

private:
    RecordList<CmdProds> m_items;
};

class CmdItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CmdItemDelegate(QObject *parent = nullptr);

    void setScale(double scale) { m_scale = scale; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    int rowHeight() const;

private:
    double m_scale = 1.0;
};

class CmdItemsView : public QListView
{
    Q_OBJECT

public:
    explicit CmdItemsView(QWidget *parent = nullptr);

    CmdItemDelegate *delegate() const { return m_delegate; }
    // The centre of the remove button of `row`, in viewport coordinates.
    QPoint acaoCenter(int row) const;

signals:
    void acaoClicked(int row);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    CmdItemDelegate *m_delegate;
};
