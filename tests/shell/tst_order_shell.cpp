// The order shell, the home grid and the keypad against the store simulator: "Início", opening a
// comanda from a card or the keypad, the identification gate, what a failed load leaves, the menu
// bar's dialogs, closing on a scale terminal, and the layout scale.

#include "home_test_support.h"
#include "isolated_store.h"

#include "../support/order_state_support.h"

#include "BarcodeScan/barcode.h"
#include "BaseConfigs/func_info.h"
#include "BaseConfigs/host_config.h"
#include "BaseConfigs/local_cmd.h"
#include "Screens/addprod_screen.h"
#include "Screens/comanda_grid.h"
#include "Screens/init_screen.h"
#include "Screens/main_screen.h"
#include "Screens/prods_screen.h"
#include "Widgets/bizerba_tara_inset.h"
#include "Widgets/keyboard.h"
#include "Widgets/screen_size.h"
#include "core/repositories/cmd_repository.h"
#include "core/repositories/func_repository.h"
#include "core/repositories/prod_repository.h"
#include "core/store_lists.h"
#include "core/services/bizerba_prefs.h"
#include "core/services/config_service.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/preferences.h"
#include "platform/ui/route_overlay.h"
#include "storesimfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using hometest::countRequests;
using hometest::printedComandas;

// The text of the dialog on top of the stack, "" when the top route is no dialog.
QString dialogText(const ShellWindow &ui)
{
    // The text is found in two steps: the route must be on top and of kind Dialog, and then its
    // text is looked up by object name.
    const platform::ui::Route *top = ui.navigator->topRoute();
    if (!top || top->kind != platform::ui::RouteKind::Dialog)
        return {};
    // For each known name, a child label wins over the page itself being a label of that name. The
    // names are tried in order, and the first hit is returned.
    for (const char *name : {"titleDialogText", "modalsMsgText", "noComandaText"}) {
        if (auto *label = top->page->findChild<QLabel *>(QLatin1String(name)))
            return label->text();
        if (top->page->objectName() == QLatin1String(name))
            return static_cast<QLabel *>(top->page)->text();
    }
    // A dialog with none of these names still yields a non-empty placeholder. Comparing with
    // QString() can then tell "some dialog" from "no dialog".
    return QStringLiteral("<dialog>");
}

// Menu buttons are found by object name, "menu_" followed by the picture name, so "home" looks for
// "menu_home". The result is nullptr when the page has no such button, and closeOnAScaleTerminal
// relies on that for "close".
QPushButton *menuButton(QWidget *page, const char *picture)
{
    return page->findChild<QPushButton *>(QStringLiteral("menu_") + QLatin1String(picture));
}

// Builds the JSON array that stands in for the store's open-comandas reply. Each pair becomes one
// row, and DOCUMENTO counts up from 9001. Every row carries the same date and HORA "12:00:00",
// which is what cardsShowNumberTotalAndTime expects on every card.
QByteArray comandaRows(const QList<QPair<QString, QString>> &numberAndTotal)
{
    QByteArray body = "[";
    int doc = 9000;
    for (const auto &[number, total] : numberAndTotal) {
        // The body holds only "[" (size 1) until the first row is written, so the comma goes only
        // between rows.
        if (body.size() > 1)
            body += ',';
        // A null total leaves VLR_TOTAL out of the row entirely. This is how the "missing total"
        // data row is built, as opposed to an empty string.
        body += R"({"DOCUMENTO":")" + QByteArray::number(++doc) + R"(","NUM_COMANDA":")" + number.toUtf8()
              + R"(","DATA":"15/12/2025","HORA":"12:00:00","QtdeItens":"1",)"
              + (total.isNull() ? QByteArray() : R"("VLR_TOTAL":")" + total.toUtf8() + R"(",)")
              + R"("MESA":"0","CONTATO":""})";
    }
    return body + "]";
}

} // namespace

// Runs against a store simulator started once for the whole class. Every test row begins from a
// reset simulator, a fresh order and default shell settings.
class TestOrderShell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void homeLoadsTheRangeSorted();
    void statusBarFollowsWhatItShows();
    void cardsShowNumberTotalAndTime_data();
    void cardsShowNumberTotalAndTime();
    void failedLoadKeepsGridAndList_data();
    void failedLoadKeepsGridAndList();
    void inicioEndsTheComanda();
    void returnFromProductsPrintsAndReloads();
    void secondCardDuringTheSlideChangesNothing();
    void identificationGate_data();
    void identificationGate();
    void statusBarFollowsTheIdentifiedEmployee();
    void consumidosWithoutComanda();
    void impressao_data();
    void impressao();
    void closeOnAScaleTerminal_data();
    void closeOnAScaleTerminal();
    void layoutScale_data();
    void layoutScale();
    void alturaTara_data();
    void alturaTara();

private:
    InitScreen *openHome(ShellWindow &ui);
    void tapCard(InitScreen *home, const QString &number);

    // A temporary directory handed to the isolated start, kept for the whole run.
    QTemporaryDir m_support;
    StoreSimFixture m_sim;
    // Renewed before each row so no comanda state leaks between rows.
    FreshOrder m_order;
};

// Runs once; if the isolated start fails, the whole class is skipped.
void TestOrderShell::initTestCase()
{
    QVERIFY(testsupport::startIsolated(m_support, m_sim));
}

// Runs before every data row. It points the host config at the simulator with database "T" and
// then resets the simulator's data and faults, the order and the shell settings.
void TestOrderShell::init()
{
    HostConfig::hostname = m_sim.address();
    HostConfig::banco = QStringLiteral("T");
    QVERIFY(m_sim.reset());
    m_order.renew();
    hometest::resetShellSettings();
}

InitScreen *TestOrderShell::openHome(ShellWindow &ui)
{
    return hometest::openHome(ui);
}

void TestOrderShell::tapCard(InitScreen *home, const QString &number)
{
    hometest::tapCard(home, number);
}

// With faixaFinal set to 300 before the first load, the grid holds three comandas in ascending
// order. failedLoadKeepsGridAndList does not set faixaFinal and sees four. The shared comandas
// list matches the grid, and with nobody identified the status bar shows "N/A".
void TestOrderShell::homeLoadsTheRangeSorted()
{
    ShellWindow ui;
    ConfigService::faixaFinal = 300;
    InitScreen *home = openHome(ui);
    QStringList numbers;
    for (const auto &c : home->model()->comandas())
        numbers << c->numComanda;
    QCOMPARE(numbers, (QStringList{"12", "27", "45"}));
    QCOMPARE(int(CmdRepository::comandasList->size()), 3);
    QVERIFY2(home->shell()->statusText().contains("Comandas Abertas: 3"), qPrintable(home->shell()->statusText()));
    QVERIFY(home->shell()->statusText().contains("Funcionario: N/A"));
}

// The status bar redraws from the order state and the open-comandas list, with no screen telling it.
void TestOrderShell::statusBarFollowsWhatItShows()
{
    ShellWindow ui;
    ConfigService::faixaFinal = 300;
    InitScreen *home = openHome(ui);
    MainScreen *bar = home->shell();
    QVERIFY(!bar->statusText().contains(QStringLiteral("Comanda:")));
    // Opening comanda 77 straight on the order state, with no screen involved, is enough for the
    // bar to show it.
    OrderState::current().openComanda(77, 0, 0, QString());
    QVERIFY2(bar->statusText().contains(QStringLiteral("Comanda: 77")), qPrintable(bar->statusText()));
    // After "Início" the comanda part goes away, but the open count is still the three loaded
    // ones.
    OrderState::current().inicio();
    QVERIFY2(!bar->statusText().contains(QStringLiteral("Comanda:")), qPrintable(bar->statusText()));
    QVERIFY(bar->statusText().contains(QStringLiteral("Comandas Abertas: 3")));
    // Emptying the store lists drops the count to 0 without a reload.
    StoreLists::resetAll();
    QVERIFY2(bar->statusText().contains(QStringLiteral("Comandas Abertas: 0")), qPrintable(bar->statusText()));
}

// Each row is a scripted store reply with the card numbers and formatted totals expected in grid
// order. "numeric order" sorts 100, 9, 10 as 9, 10, 100, and each total stays with its number, so
// 100's "1" shows last as "R$1.00". "15.5" is shown as "R$15.50", and a missing or non-numeric
// total as "R$0.00". A number that is not numeric, "X1", sorts after "3".
void TestOrderShell::cardsShowNumberTotalAndTime_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("totals");
    QTest::newRow("numeric order") << comandaRows({{"100", "1"}, {"9", "2"}, {"10", "3"}})
                                   << QStringList{"9", "10", "100"} << QStringList{"R$2.00", "R$3.00", "R$1.00"};
    QTest::newRow("two decimals, missing total") << comandaRows({{"5", "15.5"}, {"6", QString()}})
                                                 << QStringList{"5", "6"} << QStringList{"R$15.50", "R$0.00"};
    QTest::newRow("not numbers: zero total, number last") << comandaRows({{"X1", "abc"}, {"3", "12.5"}})
                                                          << QStringList{"3", "X1"} << QStringList{"R$12.50", "R$0.00"};
    QTest::newRow("none open") << QByteArray("[]") << QStringList{} << QStringList{};
}

void TestOrderShell::cardsShowNumberTotalAndTime()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, totals);
    // The fault replaces the simulator's own answer for the open-comandas call with this status
    // and JSON body. It is set before openHome, so the first load already reads it.
    StoreSimFault fault;
    fault.status = 200;
    fault.body = reply;
    fault.contentType = QByteArrayLiteral("application/json");
    QVERIFY(m_sim.setFault(QStringLiteral("func_MostrarComandasAbertas"), fault));
    ShellWindow ui;
    InitScreen *home = openHome(ui);
    QStringList gotNumbers, gotTotals;
    // The rows are read through the grid model's roles rather than from card widgets.
    for (int row = 0; row < home->model()->rowCount(); ++row) {
        const QModelIndex index = home->model()->index(row);
        gotNumbers << index.data(ComandaGridModel::NumberRole).toString();
        gotTotals << index.data(ComandaGridModel::TotalRole).toString();
        QCOMPARE(index.data(ComandaGridModel::HoraRole).toString(), QStringLiteral("12:00:00"));
    }
    QCOMPARE(gotNumbers, numbers);
    QCOMPARE(gotTotals, totals);
    // The status count equals the number of cards, 0 for "none open".
    QVERIFY(home->shell()->statusText().contains(QStringLiteral("Comandas Abertas: %1").arg(numbers.size())));
}

// Five ways the reload can fail: an HTML 500 page, truncated JSON, an object where an array is
// expected, an array with a non-object element, and a dropped connection. A status of 0 marks the
// drop.
void TestOrderShell::failedLoadKeepsGridAndList_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::newRow("HTML error page") << QByteArray("<html><body>500</body></html>") << 500;
    QTest::newRow("not JSON") << QByteArray("{\"result\":") << 200;
    QTest::newRow("not an array") << QByteArray(R"({"result":["777"]})") << 200;
    QTest::newRow("a bad row") << QByteArray(R"([{"NUM_COMANDA":"1","DOCUMENTO":"1"},17])") << 200;
    QTest::newRow("connection dropped") << QByteArray() << 0;
}

// The first load comes from the unfaulted simulator and gives four rows. Only then is the fault
// set and the load run again and awaited. After a failed reload, the grid and the shared list keep
// their four rows, exactly one console line tagged "[InitScreen]" is written, and no dialog
// appears.
void TestOrderShell::failedLoadKeepsGridAndList()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    ShellWindow ui;
    InitScreen *home = openHome(ui);
    QCOMPARE(home->model()->rowCount(), 4);
    StoreSimFault fault;
    // A status of 0 in the data means the simulator closes the connection instead of replying.
    if (status == 0) {
        fault.drop = true;
    } else {
        fault.status = status;
        fault.body = body;
    }
    QVERIFY(m_sim.setFault(QStringLiteral("func_MostrarComandasAbertas"), fault));
    // The capture starts just before the reload, so only that load's console lines are counted.
    platform::ConsoleCapture console;
    platform::waitFor(home->_loadComandas());
    QCOMPARE(home->model()->rowCount(), 4);
    QCOMPARE(int(CmdRepository::comandasList->size()), 4);
    QCOMPARE(console.lines().filter(QStringLiteral("[InitScreen]")).size(), 1);
    QCOMPARE(dialogText(ui), QString());
}

// Tapping the demo comanda 12 pushes the products screen and fills LocalCmd from its row: table 4,
// document "5001", open.
void TestOrderShell::inicioEndsTheComanda()
{
    ShellWindow ui;
    InitScreen *home = openHome(ui);
    tapCard(home, QStringLiteral("12"));
    auto *products = qobject_cast<Prods_Screen *>(ui.topPage());
    QVERIFY(products);
    QCOMPARE(LocalCmd::numComanda, 12);
    QCOMPARE(LocalCmd::mesa, 4);
    QCOMPARE(LocalCmd::documento, QStringLiteral("5001"));
    QVERIFY(LocalCmd::cmdAberta);
    QVERIFY(products->shell()->statusText().contains("Comanda: 12"));
    // Showing an empty product list makes prodsShow stop following the full list, and a "1" is
    // typed into the product entry. "Início" then has visible state to clear.
    OrderState::current().showProducts(std::make_shared<const RecordList<Prods>>());
    typeEntry(OrderState::Entry::Product, QStringLiteral("1"));
    // Counted here so exactly one reload after "Início" can be checked.
    const int loadsBefore = countRequests(m_sim, QStringLiteral("func_MostrarComandasAbertas"));

    // Within 600 ms of the push, "Início" is refused and changes nothing.
    ui.clock.advance(599);
    // At 599 ms after the push the click is refused: same top page, comanda still open, no kitchen
    // print.
    menuButton(products, "home")->click();
    ui.settle();
    QCOMPARE(ui.topPage(), products);
    QCOMPARE(LocalCmd::numComanda, 12);
    QVERIFY(LocalCmd::cmdAberta);
    QVERIFY(!ProdRepository::prodsShow.follows(ProdRepository::prods));
    QCOMPARE(printedComandas(m_sim), QStringList{});

    // One more millisecond reaches 600 ms, so the next click is accepted.
    ui.clock.advance(1);
    // The table panel and an add-product panel are marked open first, so the checks below show
    // "Início" clearing their flags as well.
    OrderState::current().tablePanelOpened();
    OrderState::current().addProdOnTop();
    menuButton(products, "home")->click();
    // The kitchen print is asynchronous, so the check retries until comanda 12 shows up among the
    // printed ones.
    QTRY_COMPARE(printedComandas(m_sim), QStringList{"12"});
    QCOMPARE(LocalCmd::numComanda, 0);
    QCOMPARE(LocalCmd::mesa, 0);
    QVERIFY(!LocalCmd::cmdAberta && !LocalCmd::addProdAberto && !LocalCmd::campoMesa && !LocalCmd::campoPessoas);
    QVERIFY(ProdRepository::prodsShow.follows(ProdRepository::prods));
    QCOMPARE(LocalCmd::prodController().text(), QString());
    // Item count and document wait for the next opening.
    QCOMPARE(LocalCmd::documento, QStringLiteral("5001"));
    // The route stack is back to the home screen alone.
    QCOMPARE(ui.navigator->routeNames(), QStringList{"InitScreen"});
    QTRY_COMPARE(countRequests(m_sim, QStringLiteral("func_MostrarComandasAbertas")), loadsBefore + 1);
    ui.settle();
    // The home screen that was removed ran no return step: still exactly one kitchen print.
    QCOMPARE(printedComandas(m_sim), QStringList{"12"});
}

// Popping the products screen directly, without "Início", also prints the comanda once, here 27,
// and triggers one more open-comandas load.
void TestOrderShell::returnFromProductsPrintsAndReloads()
{
    ShellWindow ui;
    InitScreen *home = openHome(ui);
    tapCard(home, QStringLiteral("27"));
    QVERIFY(qobject_cast<Prods_Screen *>(ui.topPage()));
    const int loadsBefore = countRequests(m_sim, QStringLiteral("func_MostrarComandasAbertas"));
    Navigation::pop(ui.topPage());
    QTRY_COMPARE(printedComandas(m_sim), QStringList{"27"});
    QTRY_COMPARE(countRequests(m_sim, QStringLiteral("func_MostrarComandasAbertas")), loadsBefore + 1);
}

// A second card tapped 300 ms into the first slide is ignored. The comanda, its document, the top
// page and the stack depth all stay as the first tap left them.
void TestOrderShell::secondCardDuringTheSlideChangesNothing()
{
    ShellWindow ui;
    InitScreen *home = openHome(ui);
    tapCard(home, QStringLiteral("12"));
    QWidget *products = ui.topPage();
    ui.clock.advance(300);
    // The first screen still slides in; a second card is under the finger.
    home->_navigateToProds(home->model()->at(1));
    QCOMPARE(LocalCmd::numComanda, 12);
    QCOMPARE(LocalCmd::documento, QStringLiteral("5001"));
    QCOMPARE(ui.topPage(), products);
    QCOMPARE(ui.navigator->depth(), 3);
}

// identifica and sempre set HostConfig::identificaVendedor and vendedorSempre, and identified
// means an employee code is already set. A dialog is expected exactly when answer is non-empty:
// when identification is asked and nobody is identified, or whenever sempre is on. The comanda
// opens only without a dialog or after identifying in it.
void TestOrderShell::identificationGate_data()
{
    QTest::addColumn<bool>("identifica");
    QTest::addColumn<bool>("sempre");
    QTest::addColumn<bool>("identified");
    QTest::addColumn<QString>("answer"); // "" no dialog expected; "dismiss", "cancel" or "identify"
    QTest::addColumn<bool>("opens");
    QTest::newRow("no identification asked") << false << false << false << "" << true;
    QTest::newRow("already identified, asked once") << true << false << true << "" << true;
    QTest::newRow("nobody yet, dialog dismissed") << true << false << false << "dismiss" << false;
    QTest::newRow("nobody yet, Cancelar") << true << false << false << "cancel" << false;
    QTest::newRow("nobody yet, identified in the dialog") << true << false << false << "identify" << true;
    QTest::newRow("always asked, dismissed") << true << true << true << "dismiss" << false;
    QTest::newRow("always asked, Cancelar") << true << true << true << "cancel" << false;
    QTest::newRow("always asked, identified in the dialog") << true << true << true << "identify" << true;
}

// The settings are applied after the home screen loads, so only the card tap sees them.
void TestOrderShell::identificationGate()
{
    QFETCH(bool, identifica);
    QFETCH(bool, sempre);
    QFETCH(bool, identified);
    QFETCH(QString, answer);
    QFETCH(bool, opens);
    ShellWindow ui;
    InitScreen *home = openHome(ui);
    HostConfig::identificaVendedor = identifica;
    HostConfig::vendedorSempre = sempre;
    // A code of 1 stands for someone already identified; 0 for nobody.
    FuncInfo::codFunc = identified ? 1 : 0;
    // Employee 7 is the one the dialog can identify; the list and the label go back afterwards.
    struct Restore
    {
        QString nome = FuncInfo::nomeFunc;
        ~Restore()
        {
            FuncInfo::nomeFunc = nome;
            FuncRepository::funcsList.clear();
            FuncRepository::funcs.clear();
        }
    } restore;
    Funcs seven;
    seven.codFunc = QStringLiteral("7");
    seven.nome = QStringLiteral("RAFAEL");
    // The dialog can identify only code 7, since that is the only entry in both the list and the
    // code set.
    FuncRepository::funcsList.replace(RecordList<Funcs>{std::make_shared<const Funcs>(seven)});
    FuncRepository::funcs.replace(QList<qint64>{7});
    tapCard(home, QStringLiteral("45"));
    const platform::ui::Route *top = ui.navigator->topRoute();
    const bool dialog = top && top->kind == platform::ui::RouteKind::Dialog;
    // A dialog must be on top exactly when the row expects an answer to it.
    QCOMPARE(dialog, !answer.isEmpty());
    if (dialog) {
        QWidget *box = top->page;
        if (answer == "cancel") {
            auto *cancelar = box->findChild<QPushButton *>(QStringLiteral("loginCancelar"));
            QVERIFY(cancelar);
            cancelar->click();
        } else if (answer == "identify") {
            auto *field = box->findChild<QLineEdit *>(QStringLiteral("loginCodeField"));
            auto *confirmar = box->findChild<QPushButton *>(QStringLiteral("loginConfirmar"));
            QVERIFY(field && confirmar);
            QTest::keyClicks(field, QStringLiteral("7"));
            confirmar->click();
        } else {
            // "dismiss" pops the dialog route without pressing any of its buttons.
            ui.navigator->pop();
        }
    }
    ui.settle();
    // The dialog is gone whichever way it ended, and the comanda opened only for someone identified.
    QVERIFY(!ui.navigator->topRoute() || ui.navigator->topRoute()->kind != platform::ui::RouteKind::Dialog);
    QCOMPARE(qobject_cast<Prods_Screen *>(ui.topPage()) != nullptr, opens);
    QCOMPARE(ui.topPage() == home, !opens);
    QCOMPARE(LocalCmd::numComanda, opens ? 45 : 0);
    if (answer == "identify")
        QCOMPARE(FuncInfo::codFunc, 7);
    // After any path, including "Cancelar", loginCancelado is found false.
    QVERIFY(!LocalCmd::loginCancelado);
}

// Calling FuncInfo::update is enough for the status bar to show the new employee text, with no
// screen call in between.
void TestOrderShell::statusBarFollowsTheIdentifiedEmployee()
{
    ShellWindow ui;
    InitScreen *home = openHome(ui);
    QVERIFY(home->shell()->statusText().contains(QStringLiteral("Funcionario: N/A")));
    FuncInfo::update(7, QStringLiteral("007-RAFAEL MOREIRA COSTA"));
    QVERIFY2(home->shell()->statusText().contains(QStringLiteral("Funcionario: 007-RAFAEL MOREIRA COSTA")),
             qPrintable(home->shell()->statusText()));
    // The employee is put back to nobody by hand, so later tests start with "N/A".
    FuncInfo::codFunc = 0;
    FuncInfo::nomeFunc = QStringLiteral("N/A");
}

// With no comanda open, "consumidos" shows "SELECIONE UMA COMANDA" and pushes no Cmd_Screen route.
void TestOrderShell::consumidosWithoutComanda()
{
    ShellWindow ui;
    InitScreen *home = openHome(ui);
    menuButton(home, "consumidos")->click();
    QCOMPARE(dialogText(ui), QStringLiteral("SELECIONE UMA COMANDA"));
    QCOMPARE(ui.navigator->routeNames().filter("Cmd_Screen"), QStringList{});
    // Its "OK" closes it.
    ui.navigator->topRoute()->page->findChild<QPushButton *>()->click();
    QCOMPARE(ui.topPage(), home);
}

// The kitchen print of the open comanda, and the text of the store's answer as its dialog says
// it: the demo's comanda 12 has nothing left to print; a store that prints, or fails, is scripted.
void TestOrderShell::impressao_data()
{
    QTest::addColumn<bool>("bizerba");
    QTest::addColumn<int>("comanda");
    QTest::addColumn<QByteArray>("reply"); // the store's answer in place of its own ("" = its own)
    QTest::addColumn<QString>("shown");
    const QString nada = QString::fromUtf8("Nenhum produto encontrado para impressão!");
    QTest::newRow("no comanda open") << false << 0 << QByteArray() << nada;
    QTest::newRow("comanda 12") << false << 12 << QByteArray() << nada;
    QTest::newRow("comanda 12 printed") << false << 12 << QByteArray(R"({"result":["777"]})")
                                        << QString::fromUtf8("Impressão enviada!");
    QTest::newRow("comanda 12 refused") << false << 12 << QByteArray(R"({"result":["Impressora offline"]})")
                                        << QStringLiteral("Falha ao enviar a impressão, favor tentar novamente!");
    QTest::newRow("scale terminal: nothing") << true << 12 << QByteArray() << "";
}

void TestOrderShell::impressao()
{
    QFETCH(bool, bizerba);
    QFETCH(int, comanda);
    QFETCH(QByteArray, reply);
    QFETCH(QString, shown);
    isBizerba = bizerba;
    if (!reply.isEmpty()) {
        StoreSimFault fault;
        fault.status = 200;
        fault.body = reply;
        QVERIFY(m_sim.setFault(QStringLiteral("func_ImprimirCozinha"), fault));
    }
    // The scripted fault is cleared when the row ends, including the early return below.
    const auto restore = qScopeGuard([this] { m_sim.clearFaults(); });
    ShellWindow ui;
    InitScreen *home = openHome(ui);
    if (comanda)
        OrderState::current().openComanda(comanda, 0, 0, QString());
    menuButton(home, "imp")->click();
    // Each kitchen-print request path is reduced to its third- and second-to-last "/" segments,
    // which the row expects to be "0/" followed by the comanda number.
    const auto asked = [this] {
        QStringList out;
        for (const auto &entry : m_sim.requests()) {
            const QString path = QString::fromStdString(entry.value("path", std::string()));
            if (path.contains(QLatin1String("func_ImprimirCozinha")))
                out << path.section(QLatin1Char('/'), -3, -2);
        }
        return out;
    };
    // An empty expected text means the button does nothing: after settling there is no dialog and
    // no request.
    if (shown.isEmpty()) {
        ui.settle();
        QCOMPARE(dialogText(ui), QString());
        QCOMPARE(asked(), QStringList{});
        return;
    }
    // The store's answer is asynchronous, so this waits for a dialog before comparing its text.
    QTRY_VERIFY(!dialogText(ui).isEmpty());
    QCOMPARE(dialogText(ui), shown);
    QCOMPARE(asked(), comanda ? QStringList{QStringLiteral("0/%1").arg(comanda)} : QStringList{});
}

// exits means the close dialog records exit code 0. Off the scale terminal the menu has no close
// button at all.
void TestOrderShell::closeOnAScaleTerminal_data()
{
    QTest::addColumn<bool>("bizerba");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("exits");
    QTest::newRow("Fechar") << true << "Fechar" << true;
    QTest::newRow("Cancelar") << true << "Cancelar" << false;
    QTest::newRow("tap outside") << true << "outside" << false;
    QTest::newRow("no close button off the scale terminal") << false << "" << false;
}

void TestOrderShell::closeOnAScaleTerminal()
{
    QFETCH(bool, bizerba);
    QFETCH(QString, answer);
    QFETCH(bool, exits);
    isBizerba = bizerba;
    QList<int> codes;
    // The exit hook only records the code, so "Fechar" does not end the test process. The hook is
    // cleared before the checks.
    MainScreen::exitProcess = [&codes](int code) { codes << code; };
    ShellWindow ui(QSize(1366, 768));
    InitScreen *home = openHome(ui);
    QPushButton *close = menuButton(home, "close");
    QCOMPARE(close != nullptr, bizerba);
    if (close) {
        close->click();
        const platform::ui::Route *top = ui.navigator->topRoute();
        QVERIFY(top && top->kind == platform::ui::RouteKind::Dialog);
        if (answer == "outside") {
            // A click at the overlay's corner, outside the dialog's content, must close it without
            // exiting.
            QTest::mouseClick(ui.navigator->findChildren<platform::ui::RouteOverlay *>().value(0), Qt::LeftButton, {}, QPoint(2, 2));
        } else {
            // The dialog's buttons are matched by their visible label, "Fechar" or "Cancelar".
            for (auto *b : top->page->findChildren<QPushButton *>())
                if (b->text() == answer)
                    b->click();
        }
        ui.settle();
    }
    MainScreen::exitProcess = nullptr;
    QCOMPARE(codes, exits ? QList<int>{0} : QList<int>{});
    // Whatever the answer, the home screen is still on top afterwards.
    QCOMPARE(ui.topPage(), home);
}

// At a width of 1366 or more the scale is 1, and below that it is width / 1366. The scale never
// drops under 0.55: 751/1366 ≈ 0.5498 is raised to 0.55, while 752/1366 ≈ 0.5505 is kept. A window
// 422 high also gets 0.55 even at full width. At 1280x799 the height does not limit, so the scale
// is 1280/1366.
void TestOrderShell::layoutScale_data()
{
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("scale");
    QTest::newRow("1366x768") << 1366.0 << 768.0 << 1.0;
    QTest::newRow("larger") << 1920.0 << 1080.0 << 1.0;
    QTest::newRow("1024x768") << 1024.0 << 768.0 << 1024.0 / 1366.0;
    QTest::newRow("751 wide") << 751.0 << 768.0 << 0.55;
    QTest::newRow("752 wide") << 752.0 << 768.0 << 752.0 / 1366.0;
    QTest::newRow("422 high") << 1366.0 << 422.0 << 0.55;
    QTest::newRow("the window 1280x799") << 1280.0 << 799.0 << 1280.0 / 1366.0;
}

void TestOrderShell::layoutScale()
{
    QFETCH(double, w);
    QFETCH(double, h);
    QFETCH(double, scale);
    QCOMPARE(ScreenSize::layoutScale(w, h), scale);
}

// The tare inset is 140 at a device pixel ratio of 1 and 112 at 1.25, which is 140 / 1.25. An
// ordinary terminal gets 0 whatever the ratio.
void TestOrderShell::alturaTara_data()
{
    QTest::addColumn<bool>("bizerba");
    QTest::addColumn<double>("dpr");
    QTest::addColumn<double>("height");
    QTest::newRow("scale terminal at 1.25") << true << 1.25 << 112.0;
    QTest::newRow("scale terminal at 1") << true << 1.0 << 140.0;
    QTest::newRow("ordinary terminal") << false << 1.25 << 0.0;
}

// The static height is checked first. Then a real inset wraps a child widget, and once the window
// is shown and events are processed, the child sits 140 down on a scale terminal and at 0
// otherwise.
void TestOrderShell::alturaTara()
{
    QFETCH(bool, bizerba);
    QFETCH(double, dpr);
    QFETCH(double, height);
    QCOMPARE(BizerbaTaraInset::alturaTara(bizerba, dpr), height);
    isBizerba = bizerba;
    QWidget window;
    auto *child = new QWidget;
    auto *inset = new BizerbaTaraInset(child, &window);
    window.resize(800, 600);
    window.show();
    inset->resize(800, 600);
    QCoreApplication::processEvents();
    QCOMPARE(child->y(), bizerba ? 140 : 0);
}

QTEST_MAIN(TestOrderShell)
#include "tst_order_shell.moc"
