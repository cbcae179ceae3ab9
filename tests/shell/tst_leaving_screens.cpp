// What the order screens send to the store server runs to its end when the screen that sent it
// goes before the answer: the kitchen print of "Início" and of "Impressão", the kitchen print that
// follows a comanda's product screen back to its opener (home card, scanned card, NFC tag), the
// move to another table and the link of an NFC tag. Each is tried with the answer held back and
// with every connection of the client held by hung reads until the screen has gone, so that the
// write is still waiting for a connection when its screen leaves. The server gets each write once
// and answers it; only the screen's own answer (a dialog, a message) is dropped.

#include "held_connections.h"
#include "home_test_support.h"
#include "isolated_store.h"

#include "../support/order_state_support.h"

#include "BaseConfigs/func_info.h"
#include "BaseConfigs/host_config.h"
#include "BaseConfigs/local_cmd.h"
#include "BaseConfigs/login_hook.h"
#include "Screens/init_screen.h"
#include "Screens/main_screen.h"
#include "Screens/nfe_comandas.h"
#include "Screens/prods_screen.h"
#include "core/repositories/func_repository.h"
#include "core/repositories/prod_repository.h"
#include "core/services/nfc_listener_service.h"
#include "core/services/nfc_service.h"
#include "core/services/store_server.h"
#include "platform/async.h"
#include "platform/http_client.h"
#include "platform/nfc_reader/fake_nfc_reader.h"
#include "platform/preferences.h"
#include "platform/ui/message_bar_host.h"
#include "platform/ui/root_keys.h"
#include "storesimfixture.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <optional>
#include <QtTest>

namespace {

using hometest::printedComandas;

// A read nobody else makes here, hung by the simulator to hold connections.
const QString kHeld = QStringLiteral("func_GetImpressorasWindows");

// The outcomes the simulator logged for the requests of `function`, oldest first.
QStringList outcomesOf(StoreSimFixture &sim, const QString &function)
{
    QStringList out;
    for (const auto &entry : sim.requests()) {
        if (QString::fromStdString(entry["path"].get<std::string>()).contains(function))
            out << QString::fromStdString(entry["outcome"].get<std::string>());
    }
    return out;
}

QPushButton *menuButton(QWidget *page, const char *picture)
{
    return page->findChild<QPushButton *>(QStringLiteral("menu_") + QLatin1String(picture));
}

} // namespace

class TestLeavingScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void writesOutliveTheirScreen_data();
    void writesOutliveTheirScreen();

private:
    // Holds every connection of the client with hung reads, until freed.
    void holdConnections();
    void freeConnections() { m_held.reset(); }

    QTemporaryDir m_support;
    StoreSimFixture m_sim;
    FreshOrder m_order;
    std::optional<HeldConnections> m_held;
};

void TestLeavingScreens::initTestCase()
{
    QVERIFY(testsupport::startIsolated(m_support, m_sim));
    HostConfig::hostname = m_sim.address();
    HostConfig::banco = QStringLiteral("T");
    ProdRepository products;
    platform::waitFor(products.retornaJson(nullptr, false));
    FuncRepository employees;
    platform::waitFor(employees.retornaFunc());
    QVERIFY(!ProdRepository::prods->empty());
}

void TestLeavingScreens::init()
{
    QVERIFY(m_sim.reset());
    m_order.renew();
    OrderState::current().showAllProducts();
    hometest::resetShellSettings();
    LoginModule::onBarcode.reset();
    platform::Preferences::instance().remove(NfcService::kPreference);
    NfcService::saveMapping(QStringLiteral("04AA"), QStringLiteral("12"));
}

void TestLeavingScreens::cleanup()
{
    freeConnections();
    m_sim.clearFaults();
    navigatorKey.attach(nullptr);
    rootScaffoldMessengerKey.attach(nullptr);
    platform::nfc::NfcReader::install(nullptr);
    HostConfig::identificaVendedor = false;
}

void TestLeavingScreens::holdConnections()
{
    QTRY_COMPARE(platform::HttpClient::instance().inFlight(), 0);
    m_held.emplace(m_sim, kHeld);
    QVERIFY(m_held->hold());
    QCOMPARE(platform::HttpClient::instance().waiting(), 0);
}

void TestLeavingScreens::writesOutliveTheirScreen_data()
{
    QTest::addColumn<QString>("effect");
    QTest::addColumn<QString>("function"); // the write
    QTest::addColumn<int>("writes");       // how many of it the server gets
    QTest::addColumn<bool>("held");        // every connection held until the screen has gone

    const QString print = QStringLiteral("func_ImprimirCozinha");
    const struct
    {
        const char *effect;
        QString function;
        int writes;
    } rows[] = {
        {"Início: kitchen print", print, 1},
        {"Impressão, then Início", print, 2},
        {"home card: kitchen print on coming back, then Início", print, 2},
        {"scanned card: kitchen print on coming back, then Início", print, 2},
        {"NFC tag: kitchen print on coming back, then Início", print, 2},
        {"table move, then Início", QStringLiteral("func_AtualizarComanda"), 1},
        {"tag link, then the station goes", QStringLiteral("func_PostCmdRfid"), 1},
    };
    for (const auto &row : rows) {
        QTest::addRow("%s; answer late", row.effect) << row.effect << row.function << row.writes << false;
        QTest::addRow("%s; connections held", row.effect) << row.effect << row.function << row.writes << true;
    }
}

void TestLeavingScreens::writesOutliveTheirScreen()
{
    QFETCH(QString, effect);
    QFETCH(QString, function);
    QFETCH(int, writes);
    QFETCH(bool, held);

    ShellWindow ui;
    navigatorKey.attach(ui.navigator);
    auto *bar = new platform::ui::MessageBarHost(ui.window.get());
    rootScaffoldMessengerKey.attach(bar);
    StoreSimFault late;
    late.delayMs = 1500;
    // Arms the wait just before the write: the answer held back, or no connection free.
    auto arm = [&] {
        if (held)
            holdConnections();
        else
            QVERIFY(m_sim.setFault(function, late));
    };

    if (effect.startsWith(QLatin1String("tag link"))) {
        auto reader = platform::nfc::FakeNfcReader::install();
        auto *station = new Nfe_comandas;
        ui.navigator->push({QStringLiteral("Nfe_comandas"), station, platform::ui::RouteKind::Page, false});
        ui.settle();
        QVERIFY(reader->tap(QStringLiteral("04CC")));
        ui.settle();
        station->comandaController.setText(QStringLiteral("57"));
        arm();
        station->findChild<QPushButton *>("nfcConfirm")->click();
        ui.settle();
        if (!held)
            QTRY_COMPARE(outcomesOf(m_sim, function).size(), 1);
        else
            QVERIFY(platform::HttpClient::instance().waiting() > 0);
        // The station goes, its busy indicator with it.
        Navigation::popOwn(station);
        ui.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(ui.navigator->routeNames(), QStringList{"BasePage"});
        freeConnections();
        QTRY_COMPARE(outcomesOf(m_sim, function), QStringList(writes, QStringLiteral("answered")));
        // The link is this terminal's too; the station's message went with the station.
        QTRY_COMPARE(NfcService::getComandaForId(QStringLiteral("04CC")).value_or(QStringLiteral("<none>")), QStringLiteral("57"));
        QCOMPARE(bar->currentText(), QString());
        QCOMPARE(ui.navigator->routeNames(), QStringList{"BasePage"});
        return;
    }

    InitScreen *home = hometest::openHome(ui);
    if (effect.startsWith(QLatin1String("scanned card"))) {
        // The scanned card prints on coming back only after asking for the employee.
        HostConfig::identificaVendedor = true;
        FuncInfo::codFunc = 7;
        ui.scan(QStringLiteral("C12"));
    } else if (effect.startsWith(QLatin1String("NFC tag"))) {
        platform::spawnEffect([] { return NfcListenerService::_processNfcScan(QStringLiteral("04AA")); });
    } else {
        hometest::tapCard(home, QStringLiteral("12"));
    }
    ui.settle();
    auto *products = qobject_cast<Prods_Screen *>(ui.topPage());
    QVERIFY(products);
    QCOMPARE(LocalCmd::numComanda, 12);
    ui.clock.advance(600);
    ui.settle();

    QWidget *leaving = products;
    if (effect.contains(QLatin1String("coming back"))) {
        arm();
        Navigation::pop(products);
        ui.settle();
        QCOMPARE(ui.topPage(), home);
        leaving = home;
    } else if (effect.startsWith(QStringLiteral("Impressão"))) {
        arm();
        menuButton(products, "imp")->click();
        ui.settle();
    } else if (effect.startsWith(QLatin1String("table move"))) {
        products->togglePanel();
        typeEntry(OrderState::Entry::Table, QStringLiteral("7"));
        arm();
        products->okMesa();
        ui.settle();
    } else {
        arm();
    }
    if (held)
        QVERIFY(platform::HttpClient::instance().waiting() > 0 || effect.startsWith(QStringLiteral("Início")));
    else if (!effect.startsWith(QStringLiteral("Início")))
        QTRY_COMPARE(outcomesOf(m_sim, function).size(), 1);

    // "Início" from the screen shown: it goes, and with it the shell that sent the write.
    QPointer<QWidget> gone = leaving;
    menuButton(leaving, "home")->click();
    ui.settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ui.settle();
    QVERIFY(!gone);
    QCOMPARE(ui.navigator->routeNames(), QStringList{"InitScreen"});
    freeConnections();

    QTRY_COMPARE(outcomesOf(m_sim, function), QStringList(writes, QStringLiteral("answered")));
    if (function == QLatin1String("func_ImprimirCozinha"))
        QCOMPARE(printedComandas(m_sim), QStringList(writes, QStringLiteral("12")));
    else
        QTRY_COMPARE(printedComandas(m_sim), QStringList{"12"});
    // Nothing the left screens would have shown is shown over the new home grid.
    QTest::qWait(100);
    ui.settle();
    QCOMPARE(ui.navigator->routeNames(), QStringList{"InitScreen"});
    QCOMPARE(outcomesOf(m_sim, function).size(), writes);
}

QTEST_MAIN(TestLeavingScreens)
#include "tst_leaving_screens.moc"
