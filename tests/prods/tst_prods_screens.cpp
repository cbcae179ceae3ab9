// The product screen, the product search and the table screen against the store simulator:
// categories and the keypad's filter, the sort, the table panel and its moves, the search's rule
// and its reload, the table screen's ways out, and a picture of each.

#include "prods_test_support.h"
#include "isolated_store.h"

#include "Screens/main_screen.h"
#include "Screens/mesas_screen.h"
#include "Screens/prod_grid.h"
#include "Screens/prods_screen.h"
#include "Screens/search_prod_screen.h"
#include "Widgets/keyboard.h"

#include <QLineEdit>
#include <QPushButton>

using namespace prods_test;

namespace {

// Reads codes from the model row by row, so a check sees what the grid or search list draws, not
// the repository list behind it.
QStringList shownCodes(const ProdListModel *model)
{
    QStringList out;
    for (int i = 0; i < model->rowCount(); ++i)
        out << model->at(i)->codProd;
    return out;
}

// Reads codes from a repository list, so it can be compared with what a model shows.
QStringList codesOf(const RecordList<Prods> &rows)
{
    QStringList out;
    for (const auto &row : rows)
        out << row->codProd;
    return out;
}

} // namespace

// The simulator is started once for the whole run; each test then resets the store and opens
// comanda 12 at table 4 with document 5001 before it runs.
class TestProdsScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void categoriesAndTheKeypadFilter();
    void sortByDescriptionThenCode();
    void tableCards_data();
    void tableCards();
    void moves_data();
    void moves();
    void newComandaMovesItsRealDocument();
    void cardTapInsideTheGuardOpensNothing();
    void search_data();
    void search();
    void searchChoiceOpensAddProduct();
    void searchReload_data();
    void searchReload();
    void mesasScreen();
    void screenshots();
    void demoStoreRoad();

private:
    Prods_Screen *openProducts(ShellWindow &ui);
    // Bodies the simulator received for func_AtualizarComanda, which carry the table moves; an
    // empty list means no move was posted.
    QStringList postedMoves() { return bodiesOf(m_sim, QStringLiteral("func_AtualizarComanda")); }

    // Support directory that stays for the life of the test object, handed to startIsolated
    // together with the simulator.
    QTemporaryDir m_support;
    // Built with the seed's arguments, so every test sees the same eight products, categories and
    // open comandas after a reset.
    StoreSimFixture m_sim{seedArguments()};
};

void TestProdsScreens::initTestCase()
{
    QVERIFY(testsupport::startIsolated(m_support, m_sim));
}

void TestProdsScreens::init()
{
    // The sort flag is put back to code order because sortByDescriptionThenCode leaves it set.
    QVERIFY(resetStore(m_sim));
    openComanda(12, 4, QStringLiteral("5001"), 1);
    ProdRepository::ordemDescricao = false;
}

Prods_Screen *TestProdsScreens::openProducts(ShellWindow &ui)
{
    return openProductsScreen(ui);
}

void TestProdsScreens::categoriesAndTheKeypadFilter()
{
    ShellWindow ui;
    Prods_Screen *products = openProducts(ui);
    // "Todos" and the three active categories; DESCONTINUADOS is hidden.
    QCOMPARE(products->stripModel()->rowCount(), 4);
    QVERIFY(products->stripModel()->cell(0)->todos);
    QVERIFY(!products->stripModel()->picture(1).isNull());
    QVERIFY(products->stripModel()->picture(2).isNull()); // bad Base64
    QVERIFY(products->stripModel()->picture(3).isNull()); // not an image
    QCOMPARE(products->gridModel()->rowCount(), 8);

    // Keypad taps on the product screen type a product code; settle lets the filter reach the
    // grid.
    products->keyboard()->tap(QStringLiteral("1"));
    products->keyboard()->tap(QStringLiteral("2"));
    ui.settle();
    QCOMPARE(shownCodes(products->gridModel()), (QStringList{"12", "112", "120"}));
    // "Todos" keeps the keypad's filter; a category shows the whole category again.
    products->tapCategory(0);
    QCOMPARE(shownCodes(products->gridModel()), (QStringList{"12", "112", "120"}));
    // A category replaces the keypad filter with that category's products. prodsShow follows prods
    // again, although the keypad text still reads "12".
    products->tapCategory(3);
    ui.settle();
    QCOMPARE(shownCodes(products->gridModel()), (QStringList{"12", "41", "120"}));
    QVERIFY(ProdRepository::prodsShow.follows(ProdRepository::prods));
    QCOMPARE(LocalCmd::prodController().text(), QStringLiteral("12"));
    products->tapCategory(0);
    QCOMPARE(products->gridModel()->rowCount(), 8);
}

// Each tap flips ordemDescricao and reorders prods itself, and the grid shows the same order.
void TestProdsScreens::sortByDescriptionThenCode()
{
    ShellWindow ui;
    Prods_Screen *products = openProducts(ui);
    products->sortTapped();
    QVERIFY(ProdRepository::ordemDescricao);
    // Upper case first, no locale: "AÇAÍ", "BOLO", "Banana", "Pão", "SUCO", "TORTA", "coca", "pao".
    QCOMPARE(codesOf(*ProdRepository::prods), (QStringList{"12", "120", "30", "200", "5", "41", "7", "112"}));
    QCOMPARE(shownCodes(products->gridModel()), codesOf(*ProdRepository::prods));
    // A second tap returns to numeric code order.
    products->sortTapped();
    QVERIFY(!ProdRepository::ordemDescricao);
    QCOMPARE(codesOf(*ProdRepository::prods), (QStringList{"5", "7", "12", "30", "41", "112", "120", "200"}));

    // A code that is not a whole number: lists and flag as they were.
    products->sortTapped();
    auto rows = RecordList<Prods>(*ProdRepository::prods);
    Prods odd;
    odd.codProd = QStringLiteral("12a");
    odd.descricao = QStringLiteral("ODD");
    rows.push_back(std::make_shared<const Prods>(odd));
    ProdRepository::prods.replace(rows);
    const QStringList before = codesOf(*ProdRepository::prods);
    // The refused sort leaves the flag at description order and the list exactly as before the
    // tap.
    products->sortTapped();
    QVERIFY(ProdRepository::ordemDescricao);
    QCOMPARE(codesOf(*ProdRepository::prods), before);
}

// A body replaces the simulator's reply. A table "x", an object instead of an array, or a reply
// that is not JSON leaves no cards at all rather than a partial list.
void TestProdsScreens::tableCards_data()
{
    QTest::addColumn<QByteArray>("body"); // empty: the seed's comandas
    QTest::addColumn<QList<int>>("tables");
    QTest::addColumn<QList<int>>("counts");
    QTest::newRow("seed") << QByteArray() << QList<int>{0, 4, 9} << QList<int>{2, 1, 1};
    QTest::newRow("a table x") << QByteArray(R"([{"MESA":"4"},{"MESA":"x"}])") << QList<int>{} << QList<int>{};
    QTest::newRow("not an array") << QByteArray(R"({"MESA":"4"})") << QList<int>{} << QList<int>{};
    QTest::newRow("not JSON") << QByteArray("<html>") << QList<int>{} << QList<int>{};
}

void TestProdsScreens::tableCards()
{
    QFETCH(QByteArray, body);
    QFETCH(QList<int>, tables);
    QFETCH(QList<int>, counts);
    // Only a non-empty body installs a fault; the seed row reads the simulator's own comandas.
    if (!body.isEmpty()) {
        StoreSimFault fault;
        fault.body = body;
        QVERIFY(m_sim.setFault(QStringLiteral("func_MostrarComandasAbertas"), fault));
    }
    ShellWindow ui;
    Prods_Screen *products = openProducts(ui);
    QList<int> shown, counted;
    // Each card gives its table by row and its comanda count through CountRole.
    for (int i = 0; i < products->tableModel()->rowCount(); ++i) {
        shown << products->tableModel()->tableAt(i);
        counted << products->tableModel()->data(products->tableModel()->index(i), TableCardModel::CountRole).toInt();
    }
    QCOMPARE(shown, tables);
    QCOMPARE(counted, counts);
    // The unfiltered list, once.
    QStringList paths;
    for (const auto &entry : m_sim.requests())
        paths << QString::fromStdString(entry["path"].get<std::string>());
    QVERIFY(paths.contains(QStringLiteral("/datasnap/rest/tvesmar/func_MostrarComandasAbertas/T")));
}

void TestProdsScreens::moves_data()
{
    QTest::addColumn<QString>("how"); // "card:<row>" or "ok:<typed>"
    QTest::addColumn<QString>("body"); // "" = nothing sent
    QTest::addColumn<int>("mesa");
    // Moving to the comanda's own table 4, by card or typed, posts nothing. A typed "5." and an
    // empty field both move it to table 0. Each posted body carries document 5001 and the new
    // table as text.
    QTest::newRow("card 9") << "card:2" << R"([[{"documento":"5001","MESA":"9"}],[]])" << 9;
    QTest::newRow("card of the same table") << "card:1" << "" << 4;
    QTest::newRow("typed same table") << "ok:4" << "" << 4;
    QTest::newRow("typed 5.") << "ok:5." << R"([[{"documento":"5001","MESA":"0"}],[]])" << 0;
    QTest::newRow("empty field") << "ok:" << R"([[{"documento":"5001","MESA":"0"}],[]])" << 0;
    QTest::newRow("typed 7") << "ok:7" << R"([[{"documento":"5001","MESA":"7"}],[]])" << 7;
}

void TestProdsScreens::moves()
{
    QFETCH(QString, how);
    QFETCH(QString, body);
    QFETCH(int, mesa);
    ShellWindow ui;
    Prods_Screen *products = openProducts(ui);
    // Opening the panel sets campoMesa, so keypad taps go to the table field instead of the
    // product code.
    products->togglePanel();
    QVERIFY(products->panelShown());
    QVERIFY(LocalCmd::campoMesa);
    // The text after the colon: a row index for a card, or the characters to type, which is empty
    // for "ok:".
    const QString arg = how.section(QLatin1Char(':'), 1);
    if (how.startsWith(QLatin1String("card"))) {
        products->tapTable(arg.toInt());
    } else {
        for (const QChar c : arg)
            products->keyboard()->tap(QString(c));
        QCOMPARE(LocalCmd::mesaKeyController().text(), arg);
        products->okMesa();
    }
    // Either way the panel closes, both field flags clear, LocalCmd::mesa takes the new table and
    // the header shows it.
    QVERIFY(!products->panelShown());
    QVERIFY(!LocalCmd::campoMesa && !LocalCmd::campoPessoas);
    QCOMPARE(LocalCmd::mesa, mesa);
    QVERIFY(products->headerText().contains(QStringLiteral("%1</span>").arg(mesa)));
    // When nothing should be posted, a short wait and an empty check are made. Otherwise
    // QTRY_COMPARE polls until the one expected body arrives.
    if (body.isEmpty()) {
        QTest::qWait(100);
        QCOMPARE(postedMoves(), QStringList{});
    } else {
        QTRY_COMPARE(postedMoves(), QStringList{body});
    }
}

void TestProdsScreens::newComandaMovesItsRealDocument()
{
    // Comanda 77 was opened before it had any item: no document yet.
    openComanda(77, 0, QString());
    ShellWindow ui;
    Prods_Screen *products = openProducts(ui);
    products->togglePanel();
    products->tapTable(2);
    // A fixed wait is used, because the check is that nothing arrives.
    QTest::qWait(300);
    // Nothing on the server to move: nothing is posted, and the table goes with the next item.
    QCOMPARE(postedMoves(), QStringList{});
    // The table still changes on the device, so the new table can travel with the comanda's next
    // item.
    QCOMPARE(LocalCmd::mesa, 9);

    // Comanda 12 opened from the keypad while the list had not been read: document "".
    openComanda(12, 4, QString());
    products->togglePanel();
    products->tapTable(2);
    // The move posts document 5001, and LocalCmd::documento then holds that value instead of the
    // empty one it was opened with.
    QTRY_COMPARE(postedMoves(), QStringList{R"([[{"documento":"5001","MESA":"9"}],[]])"});
    QCOMPARE(LocalCmd::documento.get(), QStringLiteral("5001"));
}

void TestProdsScreens::cardTapInsideTheGuardOpensNothing()
{
    ShellWindow ui;
    Prods_Screen *products = openProducts(ui);
    // Pushed a moment ago: the guard refuses the tap, and the keypad keeps typing codes.
    ui.clock.advance(300);
    // tapProduct returns an effect that spawnEffect runs; settle lets it finish before the top
    // page is checked.
    platform::spawnEffect([&] { return products->tapProduct(0); });
    ui.settle();
    QCOMPARE(ui.topPage(), static_cast<QWidget *>(products));
    QVERIFY(!LocalCmd::addProdAberto);
    // Another 300 ms on the test clock and the same tap goes through: AddProd_Screen is on top and
    // addProdAberto is set.
    ui.clock.advance(300);
    platform::spawnEffect([&] { return products->tapProduct(0); });
    ui.settle();
    QVERIFY(qobject_cast<AddProd_Screen *>(ui.topPage()));
    QVERIFY(LocalCmd::addProdAberto);
}

void TestProdsScreens::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("COCA") << "COCA" << QStringList{"7"};
    // Results on the screen come in the seed's code order, so "12" lists 12, 112, 120.
    QTest::newRow("12") << "12" << QStringList{"12", "112", "120"};
    QTest::newRow("across the joint") << "941" << QStringList{"41"};
    QTest::newRow("acai finds nothing") << "acai" << QStringList{};
    QTest::newRow("pao") << "pao" << QStringList{"112"};
}

void TestProdsScreens::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    ShellWindow ui;
    auto *search = new SearchProdScreen;
    Navigation::slidePush(ui.base, search);
    ui.settle();
    QCOMPARE(search->model()->rowCount(), 8);
    // Typed on a physical keyboard.
    QTest::keyClicks(search->field(), text);
    QCOMPARE(shownCodes(search->model()), found);
    // The search points prodsShow at its own result list, so the repository alias and the model
    // agree.
    QCOMPARE(codesOf(*ProdRepository::prodsShow), found);
    // The alias was re-pointed, never emptied: prods is whole.
    QCOMPARE(ProdRepository::prods->size(), std::size_t(8));
    QVERIFY(!ProdRepository::prodsShow.follows(ProdRepository::prods));
    // A picture is saved for the "pao" row only.
    if (text == QLatin1String("pao"))
        saveShot(ui.window.get(), QStringLiteral("search-pao"));
    // Back keeps the narrowed list for the product screen.
    search->voltar();
    ui.settle();
    QCOMPARE(codesOf(*ProdRepository::prodsShow), found);
}

void TestProdsScreens::searchChoiceOpensAddProduct()
{
    ShellWindow ui;
    Prods_Screen *products = openProducts(ui);
    ui.clock.advance(1000);
    platform::spawnEffect([&] { return products->longPressTodos(); });
    ui.settle();
    auto *search = qobject_cast<SearchProdScreen *>(ui.topPage());
    QVERIFY(search);
    search->texto().setText(QStringLiteral("coca"));
    ui.clock.advance(1000);
    search->escolher(0);
    ui.settle();
    auto *add = qobject_cast<AddProd_Screen *>(ui.topPage());
    QVERIFY(add);
    QCOMPARE(add->product().codProd, QStringLiteral("7"));
    QVERIFY(LocalCmd::addProdAberto);
    add->cancel();
    ui.settle();
    QCOMPARE(ui.topPage(), static_cast<QWidget *>(products));

    // The back arrow opens nothing, whatever was chosen last.
    ui.clock.advance(1000);
    platform::spawnEffect([&] { return products->longPressTodos(); });
    ui.settle();
    qobject_cast<SearchProdScreen *>(ui.topPage())->voltar();
    ui.settle();
    QCOMPARE(ui.topPage(), static_cast<QWidget *>(products));
}

// Three faults on func_GetProdutos: a reply 300 ms late, a dropped request, or a reply whose
// second row has a number as its description.
void TestProdsScreens::searchReload_data()
{
    QTest::addColumn<QString>("fault"); // delay, drop, badrow
    QTest::newRow("slow answer") << "delay";
    QTest::newRow("dropped") << "drop";
    QTest::newRow("a bad row") << "badrow";
}

void TestProdsScreens::searchReload()
{
    QFETCH(QString, fault);
    StoreSimFault f;
    if (fault == QLatin1String("delay"))
        f.delayMs = 300;
    else if (fault == QLatin1String("drop"))
        f.drop = true;
    else
        f.body = QByteArray(R"([{"cod_prod":"1","descricao":"NOVO"},{"cod_prod":"2","descricao":5}])");
    QVERIFY(m_sim.setFault(QStringLiteral("func_GetProdutos"), f));
    ShellWindow ui;
    auto *search = new SearchProdScreen;
    Navigation::slidePush(ui.base, search);
    ui.settle();
    QSignalSpy reloaded(search, &SearchProdScreen::reloaded);
    // The reload is started and not awaited, so the next checks see the screen while the request
    // is still out.
    platform::spawnEffect([&] { return search->recarregar(); });
    // Empty while the server answers; the repository keeps its lists.
    QCOMPARE(search->model()->rowCount(), 0);
    QCOMPARE(ProdRepository::prods->size(), std::size_t(8));
    // reloaded carries a success flag: true for the late reply and the bad row, false for the
    // dropped request.
    QVERIFY(reloaded.wait(5000));
    ui.settle();
    QCOMPARE(reloaded.first().first().toBool(), fault != QLatin1String("drop"));
    // In all three cases prods keeps its eight rows.
    QCOMPARE(ProdRepository::prods->size(), std::size_t(8));
    if (fault == QLatin1String("badrow")) {
        QCOMPARE(topDialogText(ui).isEmpty(), false);
        // Only the search's own list takes the rows read before the bad one.
        QCOMPARE(codesOf(*ProdRepository::prodsShow), QStringList{"1"});
    } else {
        // After a late reply or a dropped request the search lists all eight products again.
        QCOMPARE(search->model()->rowCount(), 8);
    }
}

// The screen loads the open comandas when pushed and emits loaded when done; in the seed, table 0
// holds two comandas.
void TestProdsScreens::mesasScreen()
{
    ShellWindow ui;
    auto *mesas = new Mesas_Screen;
    QSignalSpy loaded(mesas, &Mesas_Screen::loaded);
    Navigation::slidePush(ui.base, mesas);
    QVERIFY(loaded.wait(5000));
    ui.settle();
    QVERIFY(mesas->showsTables());
    QCOMPARE(mesas->tableModel()->tableAt(0), 0);
    QCOMPARE(mesas->tableModel()->data(mesas->tableModel()->index(0), TableCardModel::CountRole).toInt(), 2);
    saveShot(ui.window.get(), QStringLiteral("mesas-screen"));
    // OK empties a typed table, else asks for one.
    mesas->mesaField()->setText(QStringLiteral("5"));
    mesas->ok();
    QCOMPARE(mesas->mesaField()->text(), QString());
    mesas->ok();
    ui.settle();
    QCOMPARE(topDialogText(ui), QStringLiteral("Informe a mesa por favor!"));
    // Pops the dialog so the exit question below opens over the screen itself.
    ui.navigator->pop();
    // "Não" closes the question only; "Sim" closes the screen.
    platform::spawnEffect([&] { return mesas->sair(); });
    ui.settle();
    ui.navigator->topRoute()->page->findChild<QPushButton *>(QStringLiteral("mesasNao"))->click();
    ui.settle();
    QCOMPARE(ui.topPage(), static_cast<QWidget *>(mesas));
    // QPointer clears when the screen is deleted, so QTRY_VERIFY waits until "Sim" has destroyed
    // it.
    QPointer<Mesas_Screen> guard = mesas;
    platform::spawnEffect([&] { return mesas->sair(); });
    ui.settle();
    ui.navigator->topRoute()->page->findChild<QPushButton *>(QStringLiteral("mesasSim"))->click();
    QTRY_VERIFY(!guard);

    // A failed load: the no-table text, whose refresh does not load again.
    StoreSimFault fault;
    fault.drop = true;
    QVERIFY(m_sim.setFault(QStringLiteral("func_MostrarComandasAbertas"), fault));
    auto *empty = new Mesas_Screen;
    QSignalSpy failed(empty, &Mesas_Screen::loaded);
    ui.clock.advance(1000);
    Navigation::slidePush(ui.base, empty);
    QVERIFY(failed.wait(5000));
    QVERIFY(!empty->showsTables());
    // Requests and redraws are counted first; the refresh must redraw once and send no request.
    const auto before = m_sim.requests().size();
    const int redraws = empty->redraws();
    empty->recarregar();
    QTest::qWait(100);
    QCOMPARE(empty->redraws(), redraws + 1);
    QCOMPARE(m_sim.requests().size(), before);
}

// Sizes are checked against a 1280 by 799 window, each within 2 px: panel 65% by 67%, keypad
// column 29% wide.
void TestProdsScreens::screenshots()
{
    ShellWindow ui;
    Prods_Screen *products = openProducts(ui);
    const double w = 1280, h = 799;
    auto *panel = products->findChild<QWidget *>(QStringLiteral("prodsPanel"));
    QVERIFY(std::abs(panel->width() - w * 0.65) <= 2);
    QVERIFY(std::abs(panel->height() - h * 0.67) <= 2);
    auto *column = products->findChild<QWidget *>(QStringLiteral("keypadColumn"));
    QVERIFY(std::abs(column->width() - w * 0.29) <= 2);
    // Six cards a row.
    const QRect first = products->grid()->visualRect(products->gridModel()->index(0));
    const QRect sixth = products->grid()->visualRect(products->gridModel()->index(5));
    const QRect seventh = products->grid()->visualRect(products->gridModel()->index(6));
    QCOMPARE(first.top(), sixth.top());
    QVERIFY(seventh.top() > first.top());
    saveShot(ui.window.get(), QStringLiteral("products-categories"));
    // The panel is opened and "9" typed, so the second picture shows the table field with text.
    products->togglePanel();
    products->keyboard()->tap(QStringLiteral("9"));
    ui.settle();
    saveShot(ui.window.get(), QStringLiteral("products-table-panel"));

    // No active category: one empty cell, no "Todos"; the grid still shows everything.
    RecordList<Categorias> none;
    // Replacing the categories with an empty list must update the strip without reopening the
    // screen.
    CategoryRepository::cats.replace(none);
    ui.settle();
    QCOMPARE(products->stripModel()->rowCount(), 1);
    QVERIFY(!products->stripModel()->cell(0)->todos);
    QCOMPARE(products->gridModel()->rowCount(), 8);
}

void TestProdsScreens::demoStoreRoad()
{
    // The demo store the demo script serves: comanda 12 at table 4 with three items.
    StoreSimFixture demo;
    QVERIFY(demo.start());
    // The host is pointed at the demo simulator and set back to m_sim at the end of the test.
    HostConfig::hostname = demo.address();
    // Lists are cleared and reloaded from the demo store before the screen opens, so the screen
    // reads the demo data.
    StoreLists::resetAll();
    platform::waitFor(CategoryRepository().retornaCate());
    platform::waitFor(ProdRepository().retornaJson(nullptr, false));
    OrderState::current().showAllProducts();
    platform::waitFor(CmdRepository().retornaJson());
    openComanda(12, 4, QStringLiteral("5001"), 3);
    ShellWindow ui;
    Prods_Screen *products = openProducts(ui);
    // "Todos" and nine categories; DESCONTINUADOS is hidden.
    QCOMPARE(products->stripModel()->rowCount(), 10);

    ui.clock.advance(1000);
    platform::spawnEffect([&] { return products->longPressTodos(); });
    ui.settle();
    auto *search = qobject_cast<SearchProdScreen *>(ui.topPage());
    QVERIFY(search);
    search->texto().setText(QStringLiteral("pao"));
    QVERIFY(search->model()->rowCount() > 0);
    QVERIFY(search->model()->at(0)->descricao.toString().toLower().contains(QStringLiteral("pao")));
    ui.clock.advance(1000);
    search->escolher(0);
    ui.settle();
    auto *add = qobject_cast<AddProd_Screen *>(ui.topPage());
    QVERIFY(add);
    // QTRY_VERIFY, because the department's preset observations arrive after the screen opens.
    QTRY_VERIFY(!add->obsDepartamento().empty());
    add->addPreset(0);
    const QString preset = add->obsAdicionadas().value(0);
    QVERIFY(!preset.isEmpty());
    // A fractional quantity is typed so the confirmed item goes out with it.
    AddProd_ScreenState::addController().setText(QStringLiteral("0.250"));
    QPointer<AddProd_Screen> guard = add;
    add->confirmButton()->click();
    QTRY_VERIFY(!guard);
    // The comanda goes from three items to four, and the server's fourth item carries the chosen
    // preset as its observation.
    QCOMPARE(LocalCmd::qtdeItens, 4);
    const auto items = platform::waitFor(CmdRepository().retornaJsonp(12));
    QCOMPARE(items.size(), std::size_t(4));
    QCOMPARE(items.back()->obs, preset);

    // Card 9 moves the comanda to table 9.
    products->togglePanel();
    // The card for table 9 is found by value, since its row depends on the demo data.
    int nine = -1;
    for (int i = 0; i < products->tableModel()->rowCount(); ++i)
        if (products->tableModel()->tableAt(i) == 9)
            nine = i;
    QVERIFY(nine >= 0);
    products->tapTable(nine);
    QTRY_COMPARE(bodiesOf(demo, QStringLiteral("func_AtualizarComanda")), QStringList{R"([[{"documento":"5001","MESA":"9"}],[]])"});
    // The lambda reads the comandas again on each try until comanda 12 reports table 9.
    QTRY_VERIFY([&] {
        for (const auto &c : *platform::waitFor(CmdRepository().retornaJson()))
            if (c->numComanda == QLatin1String("12"))
                return c->mesa == QLatin1String("9");
        return false;
    }());
    HostConfig::hostname = m_sim.address();
}

QTEST_MAIN(TestProdsScreens)
#include "tst_prods_screens.moc"
