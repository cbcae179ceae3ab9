#pragma once
// The list views of the product, search and table screens: models over snapshots and delegates
// that paint each row, so a store of 50,000 products costs no widget per product and the views
// draw only the rows they show.

#include "core/store_list.h"
#include "mapClass/categorias.h"
#include "mapClass/prods.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPixmap>
#include <optional>
#include <QStyledItemDelegate>
#include <vector>

// Products of one snapshot, in its order.
class ProdListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit ProdListModel(QObject *parent = nullptr);

    // One reset, whatever the size.
    void setRows(RecordSnapshot<Prods> rows);
    RecordSnapshot<Prods> rows() const { return m_rows; }
    std::shared_ptr<const Prods> at(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The unit price read as a number with two decimals and a point; "0.00" when not a number.
    static QString priceText(const QString &vlrPrecoReal);

private:
    RecordSnapshot<Prods> m_rows;
};

// A wrapping grid of square-ish cells, `perRow` to a row, scrolling vertically.
class CardGridView : public QListView
{
    Q_OBJECT

public:
    CardGridView(int perRow, double heightRatio, QWidget *parent = nullptr);

    QSize cellSize() const { return m_cell; }
    int perRow() const { return m_perRow; }

signals:
    void cellSizeChanged(QSize size);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateCells();

    int m_perRow;
    double m_heightRatio;
    QSize m_cell{100, 100};
};

// A product card: the code in bold above the description, which fades out when too long.
class ProdCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    ProdCardDelegate(CardGridView *view, QObject *parent = nullptr);
    void setScale(double scale) { m_scale = scale; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    CardGridView *m_view;
    double m_scale = 1.0;
};

// One row of the search list: code, description, unit, price and a forward arrow.
class SearchRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setRowHeight(int height) { m_height = height; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int m_height = 60;
};

// The category strip: "Todos" first (when any category is active), then the active categories
// with their pictures. Row 0 of an empty strip is one empty cell.
class CategoryStripModel : public QAbstractListModel
{
    Q_OBJECT

public:
    struct Cell
    {
        std::shared_ptr<const Categorias> category; // null for "Todos" and the empty cell
        bool todos = false;
    };

    explicit CategoryStripModel(QObject *parent = nullptr);

    // Takes the active ("T") categories of `cats`, in list order.
    void setCategories(const RecordList<Categorias> &cats);
    const Cell *cell(int row) const;
    // The cell's picture, decoded when it is first asked for (a strip shows a few of a store's
    // hundreds at a time); a null one for none, bad Base64 or data that is not an image.
    QPixmap picture(int row) const;
    // Repaints the chosen marks.
    void selectionChanged();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The picture of a Base64 text; a null one for bad Base64 or data that is not an image.
    static QPixmap decodePicture(const QString &base64);

private:
    std::vector<Cell> m_cells;
    mutable std::vector<std::optional<QPixmap>> m_pictures;
};

class CategoryCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    CategoryCellDelegate(const CategoryStripModel *model, QObject *parent = nullptr);
    void setCellSize(QSize size) { m_cell = size; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const CategoryStripModel *m_model;
    QSize m_cell{120, 100};
};

// Table cards: the table number, and how many open comandas sit there in a red circle (left out
// for none).
class TableCardModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { TableRole = Qt::UserRole + 1, CountRole };
    explicit TableCardModel(QObject *parent = nullptr);
    void setTables(std::vector<int> tables, std::vector<int> counts);
    int tableAt(int row) const;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<int> m_tables;
    std::vector<int> m_counts;
};

class TableCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    TableCardDelegate(CardGridView *view, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    CardGridView *m_view;
};
