#pragma once
// The product search: finds a product by any part of its description or code. Typing (on a
// physical keyboard or on the on-screen one) narrows the shown products; a tap on a row chooses
// it and closes the search with it; the back arrow closes it without a choice. It can also reload
// the products from the store server. No shell: scans are not handled here.

#include "core/prod_search.h"
#include "mapClass/prods.h"
#include "platform/text_controller.h"

#include <QCoroTask>
#include <QMetaType>
#include <QWidget>
#include <memory>

class ProdListModel;
class QLineEdit;
class QListView;
class QPushButton;
class SearchRowDelegate;

class SearchProdScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SearchProdScreen(QWidget *parent = nullptr);

    // The filter step: the shown products become those of `prods` whose key holds the text.
    void filtrar();
    // "Recarregar Produtos".
    QCoro::Task<> recarregar();
    // A tap on row `row`: chooses that product and closes the search with it.
    void escolher(int row);
    // The back arrow.
    void voltar();

    platform::TextController &texto() { return m_texto; }
    QLineEdit *field() const { return m_field; }
    ProdListModel *model() const { return m_model; }
    QListView *list() const { return m_list; }

signals:
    void reloaded(bool ok);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();
    void showShown();

    platform::TextController m_texto;
    ProdSearchIndex m_index;
    QString m_lastFilter;
    bool m_filtered = false;
    QWidget *m_content = nullptr;
    QPushButton *m_back = nullptr;
    QLineEdit *m_field = nullptr;
    QPushButton *m_searchIcon = nullptr;
    QPushButton *m_reload = nullptr;
    QListView *m_list = nullptr;
    ProdListModel *m_model = nullptr;
    SearchRowDelegate *m_delegate = nullptr;
};

Q_DECLARE_METATYPE(std::shared_ptr<const Prods>)
