#pragma once
// The order being taken, and its one owner: the comanda open now, its table, item count and
// document, the product chosen, the keypad's entry fields and the flags that tell the keypad where
// to type, the scan guard `modal`, and which products the grid shows. Every change goes through
// one of the named operations below, each the one way a screen, reader or service changes that
// part of the order; each field says when it changes (its notifier), so views redraw from that.
//
// Everyone reads it through LocalCmd (BaseConfigs/local_cmd.h), whose fields are read-only views
// of the current state. The current state is the main engine's (one per engine, held by its
// AppContext); without an engine, a process-wide one. A test takes a fresh one with a Scope.
//
// Widget-free; UI thread only.

#include "core/observable.h"
#include "core/store_list.h"
#include "mapClass/prods.h"
#include "platform/text_controller.h"

#include <QObject>
#include <QString>
#include <memory>

class OrderState : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderState)

public:
    OrderState();
    ~OrderState() override;

    // The state the application works on now.
    static OrderState &current();

    // A fresh state that current() gives while the scope lives; the one before comes back after.
    class Scope
    {
    public:
        Scope();
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
        OrderState &state() { return *m_state; }

    private:
        std::unique_ptr<OrderState> m_state;
        OrderState *m_previous;
    };

    // --- Opening and ending a comanda -------------------------------------------------------

    // A comanda is opened (home card, keypad Enter, scanned card, NFC tag): its number, table,
    // item count and document become the open comanda, the keypad types product codes, and the
    // keypad's comanda and table entries are emptied.
    void openComanda(qint64 numero, int mesa, qint64 qtdeItens, const QString &documento);
    // The number check refused the number held as the open comanda: back to 0.
    void refuseNumber();
    // "Início": no comanda, no table, the keypad back to comanda numbers, every product shown
    // again and the product code emptied. Gives the number that was open. Item count and document
    // stay until the next opening.
    qint64 inicio();
    // The home grid starts: the keypad types a comanda number; the table panel is nobody's target.
    void homeStarted();
    // One more item on the open comanda (a successful insert).
    void itemInserted();

    // --- The product on its way to the add-product screen -----------------------------------

    // The product the next add-product screen is for (a product tap, the search, a scan).
    void selectProduct(std::shared_ptr<const Prods> product);
    // The keypad's Enter on a product code: that product, and the keypad types its quantity.
    void chooseProductForQuantity(std::shared_ptr<const Prods> product);
    // The quantity a scanned scale label pays for, waiting for the add-product screen.
    void presetLabelQuantity(const QString &quantity);
    // The add-product screen starts (or comes back on top): the keypad types its quantity. Gives
    // the label's quantity waiting for it, now used ("" = none).
    QString addProdOpened();
    // The add-product screen is the keypad's target again (one below came back on top).
    void addProdOnTop();
    // The last add-product screen closed: the keypad types product codes again, from nothing.
    void addProdClosed();
    // Back on the product screen (the filter changed the grid, the add-product screen returned or
    // was cancelled, a scanned product's screen was left): the keypad types product codes.
    void productCodesAgain();
    // The same, with the product code emptied.
    void productCodesAgainFromEmpty();

    // --- The shown products -----------------------------------------------------------------

    // The grid shows the very list of all products again (not a copy: a reload shows in it).
    void showAllProducts();
    // The grid shows `products` (a filter's result, a sorted copy).
    void showProducts(RecordSnapshot<Prods> products);
    // The keypad's product code `text`: the products whose code contains it, in their order.
    void filterByCode(const QString &text);

    // --- The product screen's table panel ---------------------------------------------------

    // The panel opens: the keypad types the table number.
    void tablePanelOpened();
    // The panel closes by its plus button or by a table card: nobody's target.
    void tablePanelClosed();
    void targetTableField();
    void targetPeopleField();
    // The panel's OK or a table card: the comanda now stands at `mesa`. With `emptyFields` (OK)
    // the panel's entries are emptied too.
    void moveToTable(int mesa, bool emptyFields);
    // The server gave the document of the comanda still open as `numero` and without one yet.
    void documentFound(qint64 numero, const QString &documento);

    // --- The keypad's entries ---------------------------------------------------------------

    enum class Entry { Comanda, Product, Table, People };
    // A key typed into `entry`: "back" deletes the last character, "Enter" nothing, any other
    // key is appended. True when the text changed.
    bool type(Entry entry, const QString &key);
    // A long press on "back": the comanda entry is emptied.
    void clearComandaEntry();

    // --- The employee identification and the scans ------------------------------------------

    // An identification starts: a cancel left by an earlier one does not count for it.
    void identificationStarted();
    // "Cancelar" in the identification dialog.
    void identificationCancelled();
    // Whether the identification that just ended was cancelled; the flag is spent.
    bool takeCancelled();

    // A scan is being handled or a scan dialog is open; while set, the shell and the NFC
    // listener take no input.
    void setScanBusy(bool busy);

    // The fields, for LocalCmd's views.
    const Observable<qint64> &numComanda() const { return m_numComanda; }
    const Observable<int> &mesa() const { return m_mesa; }
    const Observable<qint64> &qtdeItens() const { return m_qtdeItens; }
    const Observable<QString> &documento() const { return m_documento; }
    const Observable<QString> &qtdeEtiqueta() const { return m_qtdeEtiqueta; }
    const Observable<std::shared_ptr<const Prods>> &prodSelected() const { return m_prodSelected; }
    const Observable<bool> &cmdAberta() const { return m_cmdAberta; }
    const Observable<bool> &addProdAberto() const { return m_addProdAberto; }
    const Observable<bool> &campoMesa() const { return m_campoMesa; }
    const Observable<bool> &campoPessoas() const { return m_campoPessoas; }
    const Observable<bool> &loginCancelado() const { return m_loginCancelado; }
    const Observable<bool> &scanBusy() const { return m_scanBusy; }
    const platform::TextController &cmdController() const { return m_cmdController; }
    const platform::TextController &mesaController() const { return m_mesaController; }
    const platform::TextController &prodController() const { return m_prodController; }
    const platform::TextController &peopleController() const { return m_peopleController; }
    const platform::TextController &mesaKeyController() const { return m_mesaKeyController; }

private:
    platform::TextController &entry(Entry which);

    platform::TextController m_cmdController;
    platform::TextController m_mesaController;
    platform::TextController m_prodController;
    platform::TextController m_peopleController;
    platform::TextController m_mesaKeyController;

    Observable<std::shared_ptr<const Prods>> m_prodSelected{std::make_shared<const Prods>()};
    Observable<qint64> m_numComanda{0};
    Observable<int> m_mesa{0};
    Observable<qint64> m_qtdeItens{0};
    Observable<QString> m_documento;
    Observable<QString> m_qtdeEtiqueta;
    Observable<bool> m_cmdAberta{false};
    Observable<bool> m_addProdAberto{false};
    Observable<bool> m_campoMesa{false};
    Observable<bool> m_campoPessoas{false};
    Observable<bool> m_loginCancelado{false};
    Observable<bool> m_scanBusy{false};
};
