/*
 * Carries out OrderState's operations, each a few assignments to Observable fields, which emit
 * changed only when a value really changes, plus emptying keypad entries. current() looks first
 * for a test's Scope, then the main engine's part, then one process-wide instance. The
 * shown-products operations write ProdRepository::prodsShow rather than a field of the state, so
 * they act alike whichever state current() gives.
 */
#include "core/order_state.h"

#include "core/repositories/prod_repository.h"
#include "platform/app_context.h"

namespace {

// The scope of a test, when one is open; it comes before the engine's.
OrderState *g_scoped = nullptr;

const QString kBack = QStringLiteral("back");
const QString kEnter = QStringLiteral("Enter");

} // namespace

OrderState::OrderState() = default;
OrderState::~OrderState() = default;

OrderState &OrderState::current()
{
    if (g_scoped)
        return *g_scoped;
    if (platform::AppContext *engine = platform::AppContext::mainEngine())
        return engine->part<OrderState>();
    // Outside an engine (tools, tests without a scope): one for the process, never destroyed, so
    // that fields of screens that outlive main() still point at a live controller.
    static OrderState *const process = new OrderState;
    return *process;
}

// Scopes nest as a stack: each puts back the one it replaced, so they must end in reverse order of
// creation, or g_scoped is left pointing at a state already destroyed.
OrderState::Scope::Scope()
    : m_state(std::make_unique<OrderState>())
    , m_previous(g_scoped)
{
    g_scoped = m_state.get();
}

OrderState::Scope::~Scope()
{
    g_scoped = m_previous;
}

void OrderState::openComanda(qint64 numero, int mesa, qint64 qtdeItens, const QString &documento)
{
    m_numComanda = numero;
    m_mesa = mesa;
    m_qtdeItens = qtdeItens;
    m_documento = documento;
    // Assigned after number, table, count and document, so a direct listener of cmdAberta already
    // reads the new comanda; if it was true already, no changed is emitted for it.
    m_cmdAberta = true;
    m_mesaController.clear();
    m_cmdController.clear();
}

void OrderState::refuseNumber()
{
    // Only the number; table, count and document stay as the opening set them.
    m_numComanda = 0;
}

qint64 OrderState::inicio()
{
    m_addProdAberto = false;
    m_cmdAberta = false;
    m_campoMesa = false;
    m_campoPessoas = false;
    showAllProducts();
    m_prodController.clear();
    // Read before the reset: with comanda 42 open, inicio returns 42 and leaves numComanda at 0.
    const qint64 was = m_numComanda;
    m_numComanda = 0;
    m_mesa = 0;
    return was;
}

void OrderState::homeStarted()
{
    m_cmdAberta = false;
    m_campoMesa = false;
    m_campoPessoas = false;
}

void OrderState::itemInserted()
{
    m_qtdeItens += 1;
}

void OrderState::selectProduct(std::shared_ptr<const Prods> product)
{
    m_prodSelected = std::move(product);
}

void OrderState::chooseProductForQuantity(std::shared_ptr<const Prods> product)
{
    m_prodSelected = std::move(product);
    m_addProdAberto = true;
}

void OrderState::presetLabelQuantity(const QString &quantity)
{
    m_qtdeEtiqueta = quantity;
}

QString OrderState::addProdOpened()
{
    // The label is spent: after presetLabelQuantity("1,5") the first call gives "1,5", a second
    // gives "" until another label is preset.
    const QString label = m_qtdeEtiqueta;
    m_qtdeEtiqueta = QString();
    m_addProdAberto = true;
    return label;
}

void OrderState::addProdOnTop()
{
    m_addProdAberto = true;
}

void OrderState::addProdClosed()
{
    m_addProdAberto = false;
    m_prodController.clear();
}

void OrderState::productCodesAgain()
{
    m_cmdAberta = true;
}

void OrderState::productCodesAgainFromEmpty()
{
    m_prodController.clear();
    m_cmdAberta = true;
}

void OrderState::showAllProducts()
{
    // The very list, so that a reload of the products shows in the grid.
    ProdRepository::prodsShow = ProdRepository::prods;
}

void OrderState::showProducts(RecordSnapshot<Prods> products)
{
    ProdRepository::prodsShow = std::move(products);
}

void OrderState::filterByCode(const QString &text)
{
    auto shown = std::make_shared<RecordList<Prods>>();
    for (const auto &product : *ProdRepository::prods) {
        // Null rows are skipped; the match is case-sensitive, and empty text keeps every non-null
        // product. Text "12" keeps codes 12, 112 and 1203.
        if (product && product->codProd.toString().contains(text))
            shown->push_back(product);
    }
    // Re-pointing the shown list tells the grid once.
    showProducts(RecordSnapshot<Prods>(std::move(shown)));
}

void OrderState::tablePanelOpened()
{
    m_campoMesa = true;
}

void OrderState::tablePanelClosed()
{
    m_campoMesa = false;
    m_campoPessoas = false;
}

void OrderState::targetTableField()
{
    m_campoMesa = true;
    m_campoPessoas = false;
}

void OrderState::targetPeopleField()
{
    m_campoPessoas = true;
    m_campoMesa = false;
}

void OrderState::moveToTable(int mesa, bool emptyFields)
{
    m_mesa = mesa;
    if (emptyFields) {
        m_mesaKeyController.clear();
        m_peopleController.clear();
    }
    m_campoMesa = false;
    m_campoPessoas = false;
}

void OrderState::documentFound(qint64 numero, const QString &documento)
{
    // A reply for a comanda no longer open, or for one that already has a document, is dropped:
    // with 42 open, a document for 41 changes nothing.
    if (m_numComanda == numero && m_documento->isEmpty())
        m_documento = documento;
}

platform::TextController &OrderState::entry(Entry which)
{
    switch (which) {
    case Entry::Comanda:
        return m_cmdController;
    case Entry::Product:
        return m_prodController;
    case Entry::Table:
        return m_mesaKeyController;
    case Entry::People:
        return m_peopleController;
    }
    // Reached only by a value outside the four enumerators, which then types into the comanda
    // entry.
    return m_cmdController;
}

bool OrderState::type(Entry which, const QString &key)
{
    platform::TextController &field = entry(which);
    const QString before = field.text();
    // Keys match exactly. "12" with "back" gives "1" and true; "" with "back", or any text with
    // "Enter", gives false.
    if (key == kBack) {
        if (!before.isEmpty())
            field.setText(before.chopped(1));
    } else if (key != kEnter) {
        field.setText(before + key);
    }
    return field.text() != before;
}

void OrderState::clearComandaEntry()
{
    m_cmdController.clear();
}

void OrderState::identificationStarted()
{
    m_loginCancelado = false;
}

void OrderState::identificationCancelled()
{
    m_loginCancelado = true;
}

bool OrderState::takeCancelled()
{
    // Read and reset, so a second call without a new cancel gives false.
    const bool was = m_loginCancelado;
    m_loginCancelado = false;
    return was;
}

void OrderState::setScanBusy(bool busy)
{
    m_scanBusy = busy;
}
