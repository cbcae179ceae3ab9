#pragma once
// The screen of an open comanda: a header with its item count, number and table, a strip of
// categories over a grid of the shown products (a tap opens the add-product screen, a long press
// on "Todos" the product search), and a table panel that moves the comanda to another table. The
// keypad at the right narrows the products by code.

#include "Widgets/order_screen_states.h"
#include "core/services/mesas_abertas.h"
#include "mapClass/categorias.h"
#include "mapClass/prods.h"
#include "platform/clock.h"

#include <QCoroTask>
#include <QWidget>
#include <memory>

class CardGridView;
class CategoryStripModel;
class Keyboard;
class MainScreen;
class ProdListModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class TableCardModel;

class Prods_Screen : public QWidget
{
    Q_OBJECT

public:
    explicit Prods_Screen(QWidget *parent = nullptr);

    // Redraws the screen while it is shown (after a scanned product).
    void atualizaItens();

    MainScreen *shell() const { return m_shell; }
    Keyboard *keyboard() const { return m_keyboard; }
    ProdListModel *gridModel() const { return m_gridModel; }
    CardGridView *grid() const { return m_grid; }
    CategoryStripModel *stripModel() const { return m_stripModel; }
    TableCardModel *tableModel() const { return m_tableModel; }
    bool panelShown() const { return m_panelShown; }
    QString headerText() const;

    // The taps of the screen, as its views run them.
    void tapCategory(int row);
    QCoro::Task<> longPressTodos();
    QCoro::Task<> tapProduct(int row);
    void sortTapped();
    void togglePanel();
    void tapMesaField();
    void tapPessoasField();
    void okMesa();
    void tapTable(int row);

    // The table load of the start, awaited by tests.
    QCoro::Task<> loadTables();

    // How long a press on "Todos" must last to open the search.
    static constexpr qint64 longPressMillis = 500;

signals:
    void tablesLoaded(bool ok);

private:
    QWidget *buildProducts();
    QWidget *buildTablePanel();
    void relayout();
    void redraw();
    void refreshGrid();
    void refreshPanel();
    // Moves the comanda to `table`; `text` is what goes to the server. Not awaited.
    void moveTo(int table);
    // After the add-product screen it opened returns here.
    void backFromAddProd();

    MainScreen *m_shell = nullptr;
    Keyboard *m_keyboard = nullptr;
    QLabel *m_header = nullptr;
    QPushButton *m_plus = nullptr;
    QWidget *m_panel = nullptr;
    QStackedWidget *m_stack = nullptr;
    QListView *m_strip = nullptr;
    CategoryStripModel *m_stripModel = nullptr;
    QLabel *m_chosenLabel = nullptr;
    QPushButton *m_sort = nullptr;
    CardGridView *m_grid = nullptr;
    ProdListModel *m_gridModel = nullptr;
    QLineEdit *m_mesaField = nullptr;
    QLineEdit *m_pessoasField = nullptr;
    QPushButton *m_ok = nullptr;
    QLabel *m_tablesTitle = nullptr;
    CardGridView *m_tables = nullptr;
    TableCardModel *m_tableModel = nullptr;
    bool m_panelShown = false;
    bool m_redrawQueued = false;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
