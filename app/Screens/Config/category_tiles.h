#pragma once
// The category tiles of the catalogue screens: a model over one snapshot of categories (with the
// removal tile in front where asked), each picture decoded once, and a delegate that draws them
// as the categories grid (picture stretched on black, inactive ones veiled) or as the strip of
// the product-to-category screen (picture 150 x 150 on white, the chosen tile blue).

#include "core/store_list.h"
#include "mapClass/categorias.h"

#include <QAbstractListModel>
#include <QImage>
#include <QListView>
#include <QStyledItemDelegate>
#include <vector>

class CategoryTileModel : public QAbstractListModel
{
    Q_OBJECT

public:
    struct Tile
    {
        std::shared_ptr<const Categorias> category; // null for the removal tile
        QImage picture;                             // null: the "no picture" asset
    };

    explicit CategoryTileModel(QObject *parent = nullptr);

    void setCategories(RecordSnapshot<Categorias> cats, bool withRemoval, QSize pictureSize);
    const Tile *tile(int row) const;
    // Draws `row` as chosen (-1: none); repaints the two tiles concerned only.
    void setChosen(int row);
    int chosen() const { return m_chosen; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<Tile> m_tiles;
    int m_chosen = -1;
};

class CategoryTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum class Style { Grid, Strip };
    CategoryTileDelegate(const CategoryTileModel *model, Style style, QObject *parent = nullptr);

    // The cell and, for the grid, the black picture box inside it.
    void setSizes(QSize cell, QSize picture, int removalIcon = 0);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const CategoryTileModel *m_model;
    Style m_style;
    QSize m_cell{160, 200};
    QSize m_picture{150, 150};
    int m_removalIcon = 60;
};

// A view of tiles that tells which one was tapped.
class CategoryTileView : public QListView
{
    Q_OBJECT

public:
    explicit CategoryTileView(bool strip, QWidget *parent = nullptr);
    QRect tileRect(int row) const { return visualRect(model()->index(row, 0)); }

signals:
    void tapped(int row);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
