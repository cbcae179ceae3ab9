// The snapshot lists, the shown list that follows another, the order state's change signals, and
// the one reset of all of them.

#include "BaseConfigs/local_cmd.h"
#include "core/repositories/category_repository.h"
#include "core/repositories/cmd_repository.h"
#include "core/repositories/func_repository.h"
#include "core/repositories/prod_repository.h"
#include "core/repositories/tara_repository.h"
#include "core/store_lists.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Exercises the shared record lists and the order state. StoreList swaps whole snapshots and
// signals each swap. ShownList either follows a StoreList or holds a list of its own. OrderState
// drives the LocalCmd values that screens read. init resets every repository list before each
// test, so each test starts from empty lists, and OrderState::Scope makes a test's own state
// current until the scope ends. The helpers build shared Prods records from codes and read the
// codes back, so list contents and order can be compared as string lists.
std::shared_ptr<const Prods> product(const QString &code)
{
    Prods p;
    p.codProd = code;
    p.descricao = QStringLiteral("Produto ") + code;
    return std::make_shared<const Prods>(p);
}

// Builds one newly allocated Prods per code, in the given order; an empty code list gives an empty
// RecordList.
RecordList<Prods> products(const QStringList &codes)
{
    RecordList<Prods> out;
    for (const QString &code : codes)
        out.push_back(product(code));
    return out;
}

// Reads each record's codProd back in list order. It dereferences every element, so the list must
// hold no null pointers.
QStringList codes(const RecordList<Prods> &list)
{
    QStringList out;
    for (const auto &p : list)
        out << p->codProd;
    return out;
}

} // namespace

class TestStoreLists : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test slot, so what resetClearsAll and readSyntaxStaysAsItWas write into the
    // static repository lists does not reach the next test.
    void init() { StoreLists::resetAll(); }

    void swapEmitsOnceAndSnapshotsStay();
    void shownListFollowsOrOwns();
    void orderStateSignalsOnRealChanges();
    void aFreshOrderStateStartsFromNothing();
    void resetClearsAll();
    void readSyntaxStaysAsItWas();
};

void TestStoreLists::swapEmitsOnceAndSnapshotsStay()
{
    StoreList<Prods> list;
    QSignalSpy swaps(&list, &SnapshotSignals::changed);

    // One replace gives exactly one changed signal, not one per record.
    list.replace(products({"1", "2", "3"}));
    QCOMPARE(swaps.size(), 1);
    QCOMPARE(codes(*list), (QStringList{"1", "2", "3"}));

    // A reader's snapshot stays as it was when the list is swapped under it.
    const RecordSnapshot<Prods> kept = list.snapshot();
    // Replacing the list leaves the kept snapshot holding 1, 2, 3 while the list now reads 7.
    list.replace(products({"7"}));
    QCOMPARE(codes(*kept), (QStringList{"1", "2", "3"}));
    QCOMPARE(codes(*list), QStringList{"7"});
    QCOMPARE(swaps.size(), 2);

    // clear also counts as a swap, so the spy's count goes from 2 to 3.
    list.clear();
    QVERIFY(list->empty());
    QCOMPARE(swaps.size(), 3);
}

void TestStoreLists::shownListFollowsOrOwns()
{
    StoreList<Prods> all;
    ShownList<Prods> shown;
    all.replace(products({"10", "9"}));
    // The spy is created after all is filled, so it counts only changes made to shown.
    QSignalSpy swaps(&shown, &SnapshotSignals::changed);

    // Pointed at the list itself: same snapshot, and every swap of the list reaches the shown one.
    shown = all;
    QVERIFY(shown.follows(all));
    QCOMPARE(shown.snapshot(), all.snapshot());
    // Pointing shown at a list it did not yet follow counts as one change.
    QCOMPARE(swaps.size(), 1);
    shown = all; // already shown: nothing changes
    QCOMPARE(swaps.size(), 1);
    // A swap of the followed list reaches shown's own spy and takes its count to 2.
    all.replace(products({"1", "2", "3"}));
    QCOMPARE(swaps.size(), 2);
    QCOMPARE(codes(*shown), (QStringList{"1", "2", "3"}));

    // refill writes into the list it refers to.
    shown.refill(std::make_shared<const RecordList<Prods>>(products({"5", "4"})));
    // Because shown follows all, the refill lands in all and is seen there, and shown signals a
    // third time.
    QCOMPARE(codes(*all), (QStringList{"5", "4"}));
    QCOMPARE(swaps.size(), 3);

    // A filtered list of its own: the list's swaps no longer reach it, and refill stays in it.
    RecordList<Prods> filtered;
    // Keeps the records whose code contains 4. From 5, 4 only 4 is left, and it is the same shared
    // pointer that all holds.
    for (const auto &p : *all)
        if (p->codProd.toString().contains(u'4'))
            filtered.push_back(p);
    // Assigning a list pointer makes shown own that list and cuts its link to all; this is the
    // fourth change.
    shown = std::make_shared<const RecordList<Prods>>(filtered);
    QVERIFY(!shown.follows(all));
    QCOMPARE(swaps.size(), 4);
    all.replace(products({"8"}));
    // Replacing all with 8 no longer reaches shown: the count stays 4 and the contents stay 4.
    QCOMPARE(swaps.size(), 4);
    QCOMPARE(codes(*shown), QStringList{"4"});
    shown.refill(std::make_shared<const RecordList<Prods>>(products({"6"})));
    // refill now writes only into shown's own list, so all still holds 8.
    QCOMPARE(codes(*all), QStringList{"8"});
    QCOMPARE(codes(*shown), QStringList{"6"});

    // The products' notifier is the shown list itself.
    QCOMPARE(&ProdRepository::prodsShowNot(), &ProdRepository::prodsShow);
}

// Checks that each LocalCmd value signals only when its value actually changes, and that the
// values read back through OrderState.
void TestStoreLists::orderStateSignalsOnRealChanges()
{
    OrderState::Scope fresh;
    OrderState &state = fresh.state();
    QSignalSpy numero(LocalCmd::numComanda.notifier(), &ValueSignals::changed);
    QSignalSpy aberta(LocalCmd::cmdAberta.notifier(), &ValueSignals::changed);
    QSignalSpy itens(LocalCmd::qtdeItens.notifier(), &ValueSignals::changed);

    state.openComanda(5, 0, 0, QString());
    state.openComanda(5, 0, 0, QString());
    // The second openComanda sets the same values again, so the number and the open flag each
    // signal only once.
    QCOMPARE(numero.size(), 1);
    QCOMPARE(aberta.size(), 1);
    const int n = LocalCmd::numComanda;
    QCOMPARE(n, 5);
    // Comanda numbers past 32 bits.
    state.openComanda(Q_INT64_C(3000000000), 0, 0, QString());
    QCOMPARE(LocalCmd::numComanda.get(), Q_INT64_C(3000000000));
    // The new number signals, taking its count to 2. cmdAberta was already true, so its count
    // stays at 1.
    QCOMPARE(numero.size(), 2);
    QVERIFY(LocalCmd::cmdAberta);
    QCOMPARE(aberta.size(), 1);

    // Each inserted item raises qtdeItens by one and signals, so two inserts give a count of 2 and
    // two signals.
    state.itemInserted();
    state.itemInserted();
    QCOMPARE(LocalCmd::qtdeItens.get(), qint64(2));
    QCOMPARE(itens.size(), 2);

    state.selectProduct(product(QStringLiteral("42")));
    QCOMPARE(LocalCmd::prodSelected->codProd, QStringLiteral("42"));
    // documento was opened as an empty QString above, and selectProduct leaves it empty.
    QVERIFY(LocalCmd::documento->isEmpty());

    // "Início" gives the number that was open and keeps item count and document.
    QCOMPARE(state.inicio(), Q_INT64_C(3000000000));
    // After inicio the number is 0 and the comanda is closed, while qtdeItens keeps its value of
    // 2.
    QCOMPARE(LocalCmd::numComanda.get(), qint64(0));
    QVERIFY(!LocalCmd::cmdAberta);
    QCOMPARE(LocalCmd::qtdeItens.get(), qint64(2));
}

// A nested Scope starts from empty values, and when it ends the outer state's values become
// current again.
void TestStoreLists::aFreshOrderStateStartsFromNothing()
{
    OrderState::Scope outer;
    // Fills the outer state with a comanda, an open add-product panel, typed product text and a
    // cancelled identification, so each can be seen to vanish inside the inner scope and return
    // after it.
    outer.state().openComanda(12, 3, 4, QStringLiteral("D1"));
    outer.state().addProdOpened();
    outer.state().type(OrderState::Entry::Product, QStringLiteral("1"));
    outer.state().identificationCancelled();
    {
        OrderState::Scope inner;
        QCOMPARE(&OrderState::current(), &inner.state());
        QCOMPARE(LocalCmd::numComanda.get(), qint64(0));
        QCOMPARE(LocalCmd::mesa.get(), 0);
        QCOMPARE(LocalCmd::documento.get(), QString());
        QVERIFY(!LocalCmd::cmdAberta && !LocalCmd::addProdAberto && !LocalCmd::loginCancelado);
        QVERIFY(LocalCmd::prodController().text().isEmpty());
        QVERIFY(LocalCmd::prodSelected->codProd.isEmpty());
    }
    // The one before comes back as it was.
    QCOMPARE(&OrderState::current(), &outer.state());
    QCOMPARE(LocalCmd::numComanda.get(), qint64(12));
    QCOMPARE(LocalCmd::prodController().text(), QStringLiteral("1"));
    QVERIFY(LocalCmd::loginCancelado);
}

// Fills each repository list. resetAll must then empty every one of them with a single swap each
// and detach prodsShow from prods.
void TestStoreLists::resetClearsAll()
{
    ProdRepository::prods.replace(products({"1"}));
    ProdRepository::prodsShow = ProdRepository::prods;
    ProdRepository::barras.replace(RecordList<Barras>{std::make_shared<const Barras>()});
    CategoryRepository::cats.replace(RecordList<Categorias>{std::make_shared<const Categorias>()});
    FuncRepository::funcsList.replace(RecordList<Funcs>{std::make_shared<const Funcs>()});
    FuncRepository::funcs.replace(QList<qint64>{7});
    TaraRepository::taras.replace(RecordList<ProdTara>{std::make_shared<const ProdTara>()});
    CmdRepository::comandasList.replace(RecordList<Comanda>{std::make_shared<const Comanda>()});

    // The spies start after the fills, so a count of 1 shows that resetAll swapped each list
    // exactly once.
    QSignalSpy prodsSwaps(&ProdRepository::prods, &SnapshotSignals::changed);
    QSignalSpy comandasSwaps(&CmdRepository::comandasList, &SnapshotSignals::changed);
    StoreLists::resetAll();

    QVERIFY(ProdRepository::prods->empty());
    QVERIFY(ProdRepository::prodsShow->empty());
    // After the reset, prodsShow holds its own empty list instead of following prods.
    QVERIFY(!ProdRepository::prodsShow.follows(ProdRepository::prods));
    QVERIFY(ProdRepository::barras->empty());
    QVERIFY(CategoryRepository::cats->empty());
    QVERIFY(FuncRepository::funcsList->empty());
    QVERIFY(FuncRepository::funcs->isEmpty());
    QVERIFY(TaraRepository::taras->empty());
    QVERIFY(CmdRepository::comandasList->empty());
    QCOMPARE(prodsSwaps.size(), 1);
    QCOMPARE(comandasSwaps.size(), 1);
}

// Screens read the lists and the order state as plain shared lists and values; this must keep
// compiling and meaning the same.
void TestStoreLists::readSyntaxStaysAsItWas()
{
    ProdRepository::prods.replace(products({"3", "4"}));
    QCOMPARE(ProdRepository::prods->size(), std::size_t(2));
    QCOMPARE((*ProdRepository::prods)[1]->codProd, QStringLiteral("4"));
    QStringList seen;
    for (const auto &p : *ProdRepository::prods)
        seen << p->codProd;
    QCOMPARE(seen, (QStringList{"3", "4"}));
    ProdRepository::prodsShow = ProdRepository::prods;
    // prodsShowNot returns prodsShow itself, and value() gives the list it shows, here prods with
    // two records.
    QCOMPARE(ProdRepository::prodsShowNot().value()->size(), std::size_t(2));

    OrderState::Scope fresh;
    fresh.state().openComanda(5, 0, 0, QStringLiteral("D9"));
    // numComanda converts implicitly to int. With 5 and the comanda open, n becomes 6.
    int n = LocalCmd::numComanda;
    if (LocalCmd::cmdAberta)
        n += 1;
    QCOMPARE(n, 6);
    QVERIFY(LocalCmd::numComanda > 0 && LocalCmd::numComanda == 5);
    QCOMPARE(QString::number(LocalCmd::numComanda), QStringLiteral("5"));
    QCOMPARE(QStringLiteral("%1").arg(LocalCmd::numComanda), QStringLiteral("5"));
    // If campoMesa is unset, tablePanelOpened must set it.
    if (!LocalCmd::campoMesa)
        fresh.state().tablePanelOpened();
    QVERIFY(LocalCmd::campoMesa);
    const QString documento = LocalCmd::documento;
    QCOMPARE(documento, QStringLiteral("D9"));
    // Selects the shared record at index 0, code 3; prodSelected then dereferences to that record.
    fresh.state().selectProduct((*ProdRepository::prods)[0]);
    const Prods &chosen = *LocalCmd::prodSelected;
    QCOMPARE(chosen.codProd, QStringLiteral("3"));
}

QTEST_MAIN(TestStoreLists)
#include "tst_store_lists.moc"
