#pragma once
// The home screen: the open comandas of this terminal's range as a grid of cards beside the
// numeric keypad, inside the order shell. A tap on a card (after the identification, when the
// options ask for one) opens that comanda on the product screen.

#include "mapClass/comanda.h"

#include <QCoroTask>
#include <QWidget>

class ComandaGridModel;
class ComandaGridView;
class Keyboard;
class MainScreen;

class InitScreen : public QWidget
{
    Q_OBJECT

public:
    explicit InitScreen(QWidget *parent = nullptr);

    // Loads the open comandas into the grid; a failed load leaves it as it was.
    QCoro::Task<> _loadComandas();
    // A tap on a card.
    QCoro::Task<> _openComanda(std::shared_ptr<const Comanda> record);
    // Makes `record` the open comanda and pushes the product screen; when that screen is popped
    // (not when "Início" removes it), prints the kitchen order and loads again.
    QCoro::Task<> _navigateToProds(std::shared_ptr<const Comanda> record);

    MainScreen *shell() const { return m_shell; }
    Keyboard *keyboard() const { return m_keyboard; }
    ComandaGridView *grid() const { return m_grid; }
    ComandaGridModel *model() const { return m_model; }

signals:
    // A load ended (applied or failed).
    void loaded(bool applied);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    MainScreen *m_shell = nullptr;
    Keyboard *m_keyboard = nullptr;
    QWidget *m_panel = nullptr;
    QWidget *m_title = nullptr;
    ComandaGridView *m_grid = nullptr;
    ComandaGridModel *m_model = nullptr;
};
