#pragma once
// "Conecta produtos": moves the marked products into the chosen category (or out of every
// category with the removal tile) on the store server, then reloads the products in the server's
// order and says which products did not move.
//
// The marks are product codes in the order they were tapped; the search re-points
// ProdRepository::prodsShow, so the product screen shows the same filtered list.

#include "Screens/Config/catalog_page.h"
#include "core/prod_search.h"
#include "mapClass/prods.h"
#include "platform/text_controller.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QListView>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QWidget>
#include <optional>
#include <vector>

class CategoryTileModel;
class CategoryTileView;
class QPushButton;
class QStackedWidget;
class ProdLinkModel;

class connect_prodState : public QObject
{
    Q_OBJECT

public:
    explicit connect_prodState(QWidget *screen);

    platform::TextController pesquisa;
    // The marked products' codes, in tap order, and the same codes for drawing.
    std::vector<qint64> selecionados;
    QSet<qint64> marcados;
    // The chosen tile: 0 the removal tile, 1 + i the i-th category; none before a choice.
    std::optional<int> tile;
    QString codigoAlvo;
    bool recarregando = false;

    // The integer value of a product code, or none when it is no whole 64-bit number.
    static std::optional<qint64> codigo(const QString &codProd);

    void filtrar(const QString &text);
    // Marks or unmarks a product; false when its code cannot be marked.
    bool alternar(const Prods &prod);
    void escolherTile(int row, const QString &codCategoria);
    void associar();
    void attProdPg();

    static inline const QString kSelecioneProduto = QString::fromUtf8("Selecione algum produto.");
    static inline const QString kSelecioneCategoria = QString::fromUtf8("Selecione uma categoria.");
    static inline const QString kNaoAssociados = QString::fromUtf8("Produtos não associados: ");

    // The dialog for codes that did not move: the first 20, then "…".
    static QString naoAssociados(const std::vector<qint64> &codes);

signals:
    void changed();
    // The marks changed (the count in the bar follows); a tap redraws its own row.
    void marksChanged();
    // Every mark went at once: the whole list is redrawn.
    void marksCleared();

private:
    QCoro::Task<> enviar(nlohmann::ordered_json rows, std::vector<qint64> codes, QString alvo);
    QCoro::Task<bool> reload(quint64 generation);
    bool mounted() const;

    QPointer<QWidget> m_screen;
    ProdSearchIndex m_index;
    quint64 m_generation = 0;
    catalog_page::ReadScope m_reads;
};

// The shown products (ProdRepository::prodsShow) with their marks.
class ProdLinkModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { ProdRole = Qt::UserRole + 1, MarkedRole };
    ProdLinkModel(const connect_prodState *state, QObject *parent = nullptr);

    void refresh();
    void rowToggled(int row);
    std::shared_ptr<const Prods> prod(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    const connect_prodState *m_state;
    RecordSnapshot<Prods> m_rows;
};

class ProdLinkDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kRowHeight = 64;
    // The price as two decimals with a point; "0.00" when it is no number.
    static QString preco(const QString &text);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class connect_prod : public QWidget
{
    Q_OBJECT

public:
    explicit connect_prod(QWidget *parent = nullptr);

    connect_prodState *state() const { return m_state; }
    QListView *list() const { return m_list; }
    ProdLinkModel *listModel() const { return m_model; }
    CategoryTileView *strip() const { return m_strip; }

private:
    void draw();
    void fillStrip();

    connect_prodState *m_state;
    QPushButton *m_count;
    CategoryTileModel *m_tiles;
    CategoryTileView *m_strip;
    QStackedWidget *m_body;
    QListView *m_list;
    ProdLinkModel *m_model;
};
