#pragma once
// The home grid's cards: a model over one snapshot of open comandas and a delegate that paints
// each as a card (number, total, time). A store may have hundreds of open comandas, so there is no
// widget per card.

#include "mapClass/comanda.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

class ComandaGridModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { NumberRole = Qt::DisplayRole, TotalRole = Qt::UserRole + 1, HoraRole, RecordRole };

    explicit ComandaGridModel(QObject *parent = nullptr);

    // Replaces the rows by `rows`, sorted by number read as a whole number (ascending; numbers
    // that are not whole numbers last, in the order received).
    void setComandas(RecordList<Comanda> rows);
    const RecordList<Comanda> &comandas() const { return m_rows; }
    std::shared_ptr<const Comanda> at(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // "R$" and the total with two decimals and a point; a total that is not a number shows 0.
    static QString totalText(const QString &vlrTotal);
    static void sortByNumber(RecordList<Comanda> &rows);

private:
    RecordList<Comanda> m_rows;
};

class ComandaCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ComandaCardDelegate(QObject *parent = nullptr);

    // Each text is scaled, up or down, to fit a box this many pixels wide.
    void setTextBoxWidth(double width) { m_textBox = width; }
    void setCellSize(QSize size) { m_cell = size; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    double m_textBox = 80;
    QSize m_cell{100, 100};
};

// Six square cells per row, scrolling.
class ComandaGridView : public QListView
{
    Q_OBJECT

public:
    explicit ComandaGridView(QWidget *parent = nullptr);

    void setTextBoxWidth(double width);
    QSize cellSize() const { return m_cell; }
    static constexpr int perRow = 6;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateCells();

    ComandaCardDelegate *m_delegate;
    QSize m_cell{100, 100};
};
