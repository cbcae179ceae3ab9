#pragma once
// A table screen: asks for a table and a number of people and shows the tables that have open
// comandas, with how many each has. Nothing in the running system opens it; table work happens in
// the product screen's table panel. It is left only through the logout picture's "Sim".

#include "mapClass/comanda.h"

#include <QCoroTask>
#include <QWidget>
#include <vector>

class CardGridView;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TableCardModel;

class Mesas_Screen : public QWidget
{
    Q_OBJECT

public:
    explicit Mesas_Screen(QWidget *parent = nullptr);

    // The logout picture: asks "Tem certeza que deseja sair?"; "Sim" closes the screen.
    QCoro::Task<> sair();
    // The OK picture: empties a typed table, else asks for one.
    void ok();
    // The refresh button of the no-table text: only redraws.
    void recarregar();
    QCoro::Task<> load();

    QLineEdit *mesaField() const { return m_mesa; }
    QLineEdit *pessoasField() const { return m_pessoas; }
    TableCardModel *tableModel() const { return m_tableModel; }
    bool showsTables() const;
    int redraws() const { return m_redraws; }

signals:
    void loaded(bool ok);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();
    void relayout();

    RecordList<Comanda> m_comandas;
    std::vector<int> m_tables;
    std::vector<int> m_comandaTables;
    int m_redraws = 0;

    QPushButton *m_logout = nullptr;
    QLineEdit *m_mesa = nullptr;
    QLineEdit *m_pessoas = nullptr;
    QPushButton *m_ok = nullptr;
    QLabel *m_title = nullptr;
    QStackedWidget *m_stack = nullptr;
    CardGridView *m_grid = nullptr;
    TableCardModel *m_tableModel = nullptr;
    QLabel *m_empty = nullptr;
    QPushButton *m_refresh = nullptr;
};
