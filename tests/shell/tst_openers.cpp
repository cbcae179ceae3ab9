// The four openers of a comanda (a home card, the keypad's Enter, a scanned card, an NFC tag)
// through the real screens, routes and identification dialog against the store simulator: what
// each changes, pushes, prints and asks the server for when it is accepted, refused by the range,
// refused by the double-tap guard, cancelled at the identification, or identified; and "Início" on
// every screen an opener reaches, after which no step of coming back runs.

#include "home_test_support.h"
#include "isolated_store.h"

#include "../support/order_state_support.h"

#include "BarcodeScan/barcode.h"
#include "BaseConfigs/func_info.h"
#include "BaseConfigs/host_config.h"
#include "BaseConfigs/local_cmd.h"
#include "BaseConfigs/login_hook.h"
#include "Screens/addprod_screen.h"
#include "Screens/comanda_grid.h"
#include "Screens/init_screen.h"
#include "Screens/main_screen.h"
#include "Screens/prod_grid.h"
#include "Screens/prods_screen.h"
#include "Screens/search_prod_screen.h"
#include "Widgets/keyboard.h"
#include "core/repositories/cmd_repository.h"
#include "core/repositories/func_repository.h"
#include "core/repositories/prod_repository.h"
#include "core/services/bizerba_prefs.h"
#include "core/services/barcode_login_service.h"
#include "core/services/config_service.h"
#include "core/services/nfc_listener_service.h"
#include "core/services/nfc_service.h"
#include "Screens/cmd_screen.h"
#include "Screens/config_options.h"
#include "app_routes.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/preferences.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keyboard_wedge.h"
#include "platform/ui/root_keys.h"
#include "storesimfixture.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using hometest::countRequests;
using hometest::printedComandas;

// What the order state holds, in one line: number, table, items, document, keypad target.
QString orderLine()
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(LocalCmd::numComanda)
        .arg(LocalCmd::mesa)
        .arg(LocalCmd::qtdeItens)
        .arg(LocalCmd::documento.get())
        .arg(LocalCmd::cmdAberta ? QStringLiteral("codes") : QStringLiteral("number"));
}

QString messageText(const ShellWindow &ui)
{
    const platform::ui::Route *top = ui.navigator->topRoute();
    if (!top || top->kind != platform::ui::RouteKind::Dialog)
        return {};
    for (const char *name : {"modalsMsgText", "titleDialogText"}) {
        if (auto *label = top->page->findChild<QLabel *>(QLatin1String(name)))
            return label->text();
    }
    return QStringLiteral("<dialog>");
}

QPushButton *menuButton(QWidget *page, const char *picture)
{
    return page->findChild<QPushButton *>(QStringLiteral("menu_") + QLatin1String(picture));
}

// The items request the product screen sends for the customer screen when it starts.
const QString kItems = QStringLiteral("func_MostrarComandasItens");
const QString kRange = QStringLiteral("Comanda fora de intervalo.\nSeu intervalo de comanda atual é: 1 a 40");

} // namespace

class TestOpeners : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void eachOpenerTheSameWay_data();
    void eachOpenerTheSameWay();
    void inicioRunsNoStepOfComingBack_data();
    void inicioRunsNoStepOfComingBack();
    void scannedProductRedrawsTheProductScreenBelow_data();
    void scannedProductRedrawsTheProductScreenBelow();
    void aStaleCancelOpensAnyway_data();
    void aStaleCancelOpensAnyway();
    void searchChoiceWithinTheGuardMakesNothing_data();
    void searchChoiceWithinTheGuardMakesNothing();
    void keysOfADialogAreNoScanOfTheShell_data();
    void keysOfADialogAreNoScanOfTheShell();
    void cardGivenToTheIdentificationOpensIt_data();
    void cardGivenToTheIdentificationOpensIt();
    void guardCountsFromThePushAfterTheIdentification_data();
    void guardCountsFromThePushAfterTheIdentification();
    void refusedPushBuildsNoPage_data();
    void refusedPushBuildsNoPage();

private:
    InitScreen *openHome(ShellWindow &ui);
    // The product screen of comanda 12, opened from its home card, with the guard's 600 ms gone.
    Prods_Screen *openProducts(ShellWindow &ui);
    void tapCard(InitScreen *home, const QString &number);
    // Opens comanda `number` the way `opener` does, from the home grid `home`.
    void open(ShellWindow &ui, InitScreen *home, const QString &opener, const QString &number);
    bool answerIdentification(ShellWindow &ui, const QString &how);

    QTemporaryDir m_support;
    StoreSimFixture m_sim;
    FreshOrder m_order;
};

void TestOpeners::initTestCase()
{
    QVERIFY(testsupport::startIsolated(m_support, m_sim));
    HostConfig::hostname = m_sim.address();
    HostConfig::banco = QStringLiteral("T");
    ProdRepository products;
    platform::waitFor(products.retornaJson(nullptr, false));
    platform::waitFor(products.retornaBarras());
    FuncRepository employees;
    platform::waitFor(employees.retornaFunc());
    QVERIFY(!ProdRepository::prods->empty());
    QVERIFY(!FuncRepository::funcsList->empty());
    Configs configs;
    configs.codBal = QStringLiteral("5");
    ConfigService::configs = std::make_shared<const Configs>(configs);
}

void TestOpeners::init()
{
    QVERIFY(m_sim.reset());
    m_order.renew();
    OrderState::current().showAllProducts();
    hometest::resetShellSettings();
    LoginModule::onBarcode.reset();
    platform::Preferences::instance().remove(NfcService::kPreference);
    NfcService::saveMapping(QStringLiteral("04AA"), QStringLiteral("12"));
    NfcService::saveMapping(QStringLiteral("04BB"), QStringLiteral("45"));
}

void TestOpeners::cleanup()
{
    navigatorKey.attach(nullptr);
    HostConfig::identificaVendedor = HostConfig::vendedorSempre = false;
    HostConfig::loginCodBarras = false;
    BarcodeLoginService::ultimoCodigo.clear();
    BarcodeLoginService::ultimaLeitura.reset();
    // Tests that count the pages built put the application's own builders back.
    app_routes::fill();
}

InitScreen *TestOpeners::openHome(ShellWindow &ui)
{
    navigatorKey.attach(ui.navigator);
    return hometest::openHome(ui);
}

Prods_Screen *TestOpeners::openProducts(ShellWindow &ui)
{
    InitScreen *home = openHome(ui);
    open(ui, home, QStringLiteral("card"), QStringLiteral("12"));
    auto *products = qobject_cast<Prods_Screen *>(ui.topPage());
    ui.clock.advance(600);
    return products;
}

void TestOpeners::tapCard(InitScreen *home, const QString &number)
{
    hometest::tapCard(home, number);
}

void TestOpeners::open(ShellWindow &ui, InitScreen *home, const QString &opener, const QString &number)
{
    if (opener == QLatin1String("card")) {
        tapCard(home, number);
    } else if (opener == QLatin1String("keypad")) {
        for (const QChar c : number)
            home->keyboard()->tap(QString(c));
        home->keyboard()->tap(QStringLiteral("Enter"));
    } else if (opener == QLatin1String("scan")) {
        ui.scan(QStringLiteral("C") + number);
    } else {
        const QString tag = number == QLatin1String("12") ? QStringLiteral("04AA") : QStringLiteral("04BB");
        platform::spawnEffect([&] { return NfcListenerService::_processNfcScan(tag); });
    }
    ui.settle();
}

// Answers the identification dialog on top: "cancel" with "Cancelar", "7" by typing an employee's
// code and Enter in its field. False when no identification dialog is up.
bool TestOpeners::answerIdentification(ShellWindow &ui, const QString &how)
{
    const platform::ui::Route *top = ui.navigator->topRoute();
    if (!top || top->kind != platform::ui::RouteKind::Dialog || !top->page->findChild<QLineEdit *>("loginCodeField"))
        return false;
    if (how == QLatin1String("cancel")) {
        top->page->findChild<QPushButton *>("loginCancelar")->click();
    } else {
        auto *field = top->page->findChild<QLineEdit *>("loginCodeField");
        QTest::keyClicks(field, how);
        QTest::keyClick(field, Qt::Key_Return);
    }
    ui.settle();
    return true;
}

void TestOpeners::eachOpenerTheSameWay_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("after");    // the order state after, as orderLine() writes it
    QTest::addColumn<QString>("message");  // the message box left up, "" none
    QTest::addColumn<QStringList>("back"); // kitchen prints once the product screen is popped

    const QString untouched = QStringLiteral("0|0|0||number");
    const QString opened12 = QStringLiteral("12|4|3|5001|codes");
    const QString opened45 = QStringLiteral("45|9|1|5003|codes");
    for (const QString opener : {"card", "keypad", "scan", "tag"}) {
        const bool checksRange = opener == "keypad" || opener == "scan";
        // The home card and the tag print when their product screen comes back; the scan only
        // when it asked for the employee; the keypad never.
        const QStringList printsPlain = opener == "card" || opener == "tag" ? QStringList{"12"} : QStringList{};
        const QStringList printsIdentified = opener == "keypad" ? QStringList{} : QStringList{"12"};
        QTest::addRow("%s accepted", qPrintable(opener)) << opener << "accepted" << opened12 << "" << printsPlain;
        // The card and the tag make no range check: 45 opens even when the range ends at 40.
        QTest::addRow("%s out of range", qPrintable(opener))
            << opener << "out of range" << (checksRange ? untouched : opened45) << (checksRange ? kRange : QString())
            << (checksRange ? QStringList{} : opener == "card" || opener == "tag" ? QStringList{"45"} : QStringList{});
        QTest::addRow("%s refused by the guard", qPrintable(opener)) << opener << "guard" << untouched << "" << QStringList{};
        QTest::addRow("%s identification cancelled", qPrintable(opener)) << opener << "cancel" << untouched << "" << QStringList{};
        QTest::addRow("%s identified", qPrintable(opener)) << opener << "identified" << opened12 << "" << printsIdentified;
    }
}

void TestOpeners::eachOpenerTheSameWay()
{
    QFETCH(QString, opener);
    QFETCH(QString, situation);
    QFETCH(QString, after);
    QFETCH(QString, message);
    QFETCH(QStringList, back);
    ShellWindow ui;
    InitScreen *home = openHome(ui);
    const QString number = situation == QLatin1String("out of range") ? QStringLiteral("45") : QStringLiteral("12");
    if (situation == QLatin1String("out of range"))
        ConfigService::faixaFinal = 40;
    if (situation == QLatin1String("cancel") || situation == QLatin1String("identified"))
        HostConfig::identificaVendedor = HostConfig::vendedorSempre = true;
    if (situation == QLatin1String("guard")) {
        // A push was accepted 300 ms ago (the "Início" that brought this home grid, say).
        QVERIFY(Navigation::claimPush());
        ui.clock.advance(300);
    }
    QCOMPARE(orderLine(), QStringLiteral("0|0|0||number"));
    const int depth = ui.navigator->depth();
    const int itemsBefore = countRequests(m_sim, kItems);

    open(ui, home, opener, number);
    if (situation == QLatin1String("cancel") || situation == QLatin1String("identified")) {
        QVERIFY2(answerIdentification(ui, situation == QLatin1String("cancel") ? QStringLiteral("cancel") : QStringLiteral("7")),
                 "no identification dialog");
        QCOMPARE(LocalCmd::loginCancelado, false);
    }

    QCOMPARE(orderLine(), after);
    QCOMPARE(messageText(ui), message);
    const bool opened = LocalCmd::numComanda > 0;
    QCOMPARE(qobject_cast<Prods_Screen *>(ui.topPage()) != nullptr, opened);
    QCOMPARE(ui.navigator->depth(), depth + (opened ? 1 : message.isEmpty() ? 0 : 1));
    // The customer screen is asked to show the comanda only by a product screen that opened.
    QTRY_COMPARE(countRequests(m_sim, kItems), itemsBefore + (opened ? 1 : 0));
    // Opening prints nothing.
    ui.settle();
    QCOMPARE(printedComandas(m_sim), QStringList{});
    if (situation == QLatin1String("identified"))
        QCOMPARE(FuncInfo::codFunc, 7);
    if (!opened)
        return;

    // Back from the product screen: each opener's own step of coming back.
    ui.clock.advance(600);
    Navigation::pop(ui.topPage());
    ui.settle();
    if (!back.isEmpty())
        QTRY_COMPARE(printedComandas(m_sim), back);
    ui.settle();
    QCOMPARE(printedComandas(m_sim), back);
}

void TestOpeners::inicioRunsNoStepOfComingBack_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("then"); // what is done on the product screen before "Início"
    QTest::addColumn<QString>("top");  // the screen "Início" is tapped on
    for (const char *opener : {"card", "keypad", "scan", "tag"})
        QTest::addRow("%s: products screen", opener) << opener << "" << "Prods_Screen";
    QTest::newRow("scan identified: products screen") << "scan identified" << "" << "Prods_Screen";
    QTest::newRow("tag identified: products screen") << "tag identified" << "" << "Prods_Screen";
    QTest::newRow("scanned product: add-product screen") << "card" << "scan 7891000001035" << "AddProd_Screen";
    QTest::newRow("scanned linked barcode: add-product screen") << "card" << "scan 7801000001027" << "AddProd_Screen";
    QTest::newRow("scanned scale label: add-product screen") << "card" << "scan 2001010043725" << "AddProd_Screen";
    QTest::newRow("keypad product code: add-product screen") << "card" << "keypad 103" << "AddProd_Screen";
    QTest::newRow("product tap: add-product screen") << "card" << "tap" << "AddProd_Screen";
}

void TestOpeners::inicioRunsNoStepOfComingBack()
{
    QFETCH(QString, opener);
    QFETCH(QString, then);
    QFETCH(QString, top);
    ShellWindow ui;
    InitScreen *home = openHome(ui);
    const bool identified = opener.endsWith(QLatin1String(" identified"));
    if (identified) {
        HostConfig::identificaVendedor = true;
        FuncInfo::codFunc = 7;
    }
    open(ui, home, opener.section(u' ', 0, 0), QStringLiteral("12"));
    auto *products = qobject_cast<Prods_Screen *>(ui.topPage());
    QVERIFY(products);
    ui.clock.advance(600);
    if (then.startsWith(QLatin1String("scan "))) {
        ui.scan(then.mid(5));
    } else if (then.startsWith(QLatin1String("keypad "))) {
        for (const QChar c : then.mid(7))
            products->keyboard()->tap(QString(c));
        products->keyboard()->tap(QStringLiteral("Enter"));
    } else if (then == QLatin1String("tap")) {
        products->tapProduct(0);
    }
    ui.settle();
    QCOMPARE(QString::fromLatin1(ui.topPage()->metaObject()->className()), top);
    ui.clock.advance(600);

    menuButton(ui.topPage(), "home")->click();
    QTRY_COMPARE(ui.navigator->routeNames(), QStringList{"InitScreen"});
    QTRY_COMPARE(printedComandas(m_sim), QStringList{"12"});
    // Let every removed screen's ending run.
    for (int i = 0; i < 5; ++i) {
        ui.clock.advance(100);
        ui.settle();
    }
    QTest::qWait(50);
    ui.settle();
    // "Início"'s own kitchen print only, and the home grid's keypad types a comanda number.
    QCOMPARE(printedComandas(m_sim), QStringList{"12"});
    QCOMPARE(orderLine().section(u'|', 0, 1), QStringLiteral("0|0"));
    QVERIFY(!LocalCmd::cmdAberta);
    QVERIFY(!LocalCmd::addProdAberto);
    QCOMPARE(ui.navigator->routeNames(), QStringList{"InitScreen"});
}

void TestOpeners::aStaleCancelOpensAnyway_data()
{
    QTest::addColumn<QString>("opener");
    for (const char *opener : {"card", "keypad", "scan", "tag"})
        QTest::newRow(opener) << opener;
}

void TestOpeners::aStaleCancelOpensAnyway()
{
    QFETCH(QString, opener);
    ShellWindow ui;
    InitScreen *home = openHome(ui);
    HostConfig::identificaVendedor = true;
    HostConfig::vendedorSempre = false;
    FuncInfo::codFunc = 7;
    // "Funcionário", then "Cancelar": that identification was cancelled, nobody asked for more.
    menuButton(home, "user")->click();
    ui.settle();
    QVERIFY(answerIdentification(ui, QStringLiteral("cancel")));
    QCOMPARE(ui.topPage(), home);
    ui.clock.advance(600);

    // Someone is identified: the opener asks nothing and opens.
    open(ui, home, opener, QStringLiteral("12"));
    QVERIFY(qobject_cast<Prods_Screen *>(ui.topPage()));
    QCOMPARE(LocalCmd::numComanda, 12);
    QVERIFY(!LocalCmd::loginCancelado);
}

void TestOpeners::keysOfADialogAreNoScanOfTheShell_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Enter goes down in the dialog and closes it") << "enter in dialog";
    QTest::newRow("characters typed in the dialog, Enter on the shell") << "characters in dialog";
    QTest::newRow("a dialog opens and closes between characters") << "dialog between";
}

void TestOpeners::keysOfADialogAreNoScanOfTheShell()
{
    QFETCH(QString, way);
    ShellWindow ui;
    QStringList got;
    platform::ui::KeyboardWedge::setReceiver(ui.base, [&got](const QString &text) { got << text; });
    // A dialog over the shell whose keys reach the window (its focus on no field: the on-screen
    // keyboard took it, say).
    auto openDialog = [&ui] {
        auto *box = new QFrame;
        box->setFocusPolicy(Qt::StrongFocus);
        platform::spawnForScreen(ui.base, [&] {
            return [](QCoro::Task<QVariant> shown) -> QCoro::Task<> { co_await std::move(shown); }(
                platform::ui::showDialog(ui.base, box));
        });
        ui.settle();
        return box;
    };
    if (way == QLatin1String("dialog between")) {
        ui.key('4');
        openDialog();
        ui.key('5');
        ui.navigator->pop();
        ui.settle();
        ui.enter();
    } else {
        openDialog();
        ui.key('7');
        if (way == QLatin1String("enter in dialog")) {
            QTest::keyPress(ui.handle(), Qt::Key_Return);
            // The Enter identifies and closes the dialog: it comes up over the shell.
            ui.navigator->pop();
            ui.settle();
            QTest::keyRelease(ui.handle(), Qt::Key_Return);
        } else {
            ui.navigator->pop();
            ui.settle();
            ui.key('8');
            ui.enter();
        }
    }
    ui.settle();
    QCOMPARE(got, QStringList{});
    // The next scan made wholly on the shell is its own.
    ui.scan(QStringLiteral("C45"));
    QCOMPARE(got, QStringList{"C45"});
}

// The identification dialogs mounted on the window, closed ones lingering until deleted left out.
static int identificationDialogs(const ShellWindow &ui)
{
    int n = 0;
    for (QWidget *box : ui.window->findChildren<QWidget *>(QStringLiteral("loginDialog")))
        n += platform::ui::Navigator::isMounted(box) ? 1 : 0;
    return n;
}

void TestOpeners::cardGivenToTheIdentificationOpensIt_data()
{
    QTest::addColumn<bool>("always");    // vendedorSempre: the second opening asks again anyway
    QTest::addColumn<QString>("how");    // how the card reaches the dialog's field
    QTest::addColumn<bool>("badges");    // loginCodBarras, for the badge scanned afterwards
    QTest::newRow("typed, Confirmar; badge login off") << true << "Confirmar" << false;
    QTest::newRow("scanned into the field; badge login on") << true << "Enter" << true;
    QTest::newRow("nobody identified yet; badge login off") << false << "Enter" << false;
}

// Asked to identify, the attendant types or scans the comanda card instead. The dialog closes and
// routes the card through the real comanda routing, whose opening asks for the employee again;
// once identified there, that comanda opens. No badge hook is left behind: a badge scanned on the
// shell afterwards goes to the badge login with its checks.
void TestOpeners::cardGivenToTheIdentificationOpensIt()
{
    QFETCH(bool, always);
    QFETCH(QString, how);
    QFETCH(bool, badges);
    ShellWindow ui;
    InitScreen *home = openHome(ui);
    HostConfig::identificaVendedor = true;
    HostConfig::vendedorSempre = always;
    HostConfig::loginCodBarras = badges;

    tapCard(home, QStringLiteral("12"));
    ui.settle();
    QCOMPARE(identificationDialogs(ui), 1);
    auto *field = ui.navigator->topRoute()->page->findChild<QLineEdit *>("loginCodeField");
    QVERIFY(field);
    ui.clock.advance(2000);
    QTest::keyClicks(field, QStringLiteral("C45"));
    if (how == QLatin1String("Confirmar"))
        field->parentWidget()->findChild<QPushButton *>("loginConfirmar")->click();
    else
        QTest::keyClick(field, Qt::Key_Return);
    ui.settle();
    // The closed dialog is deleted on the loop's next turn, as the running application does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ui.settle();
    // The card's own opening asks for the employee: a new dialog, the first one gone.
    QCOMPARE(identificationDialogs(ui), 1);
    QCOMPARE(LocalCmd::numComanda, 0);
    QVERIFY(answerIdentification(ui, QStringLiteral("7")));

    QCOMPARE(orderLine(), QStringLiteral("45|9|1|5003|codes"));
    QVERIFY(qobject_cast<Prods_Screen *>(ui.topPage()));
    QCOMPARE(FuncInfo::codFunc, 7);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ui.settle();
    QVERIFY(!LoginModule::onBarcode);

    // A badge on the shell of the product screen: the badge login decides, not a dialog.
    platform::ConsoleCapture console;
    ui.clock.advance(600);
    ui.scan(QStringLiteral("V0005"));
    ui.settle();
    if (badges) {
        QTRY_COMPARE(FuncInfo::codFunc, 5);
        QVERIFY(console.anyContains(QStringLiteral("[BarcodeLogin] Vendedor identificado: 5 - ")));
    } else {
        QTest::qWait(100);
        ui.settle();
        QCOMPARE(FuncInfo::codFunc, 7);
        QVERIFY(!console.anyContains(QStringLiteral("[BarcodeLogin]")));
    }
    QCOMPARE(LocalCmd::numComanda, 45);
    QVERIFY(qobject_cast<Prods_Screen *>(ui.topPage()));
}

void TestOpeners::guardCountsFromThePushAfterTheIdentification_data()
{
    QTest::addColumn<qint64>("after"); // milliseconds from the product screen to the product tap
    QTest::addColumn<bool>("opens");
    QTest::newRow("200 ms: refused") << qint64(200) << false;
    QTest::newRow("599 ms: refused") << qint64(599) << false;
    QTest::newRow("600 ms: the add-product screen") << qint64(600) << true;
}

// Five seconds in the identification dialog between the card's tap and its product screen: the
// guard counts from that screen's push, not from the tap.
void TestOpeners::guardCountsFromThePushAfterTheIdentification()
{
    QFETCH(qint64, after);
    QFETCH(bool, opens);
    ShellWindow ui;
    InitScreen *home = openHome(ui);
    HostConfig::identificaVendedor = HostConfig::vendedorSempre = true;
    tapCard(home, QStringLiteral("12"));
    ui.settle();
    ui.clock.advance(5000);
    ui.settle();
    // The on-screen keyboard came up over the dialog meanwhile; the code goes into the field.
    QLineEdit *field = nullptr;
    for (auto *candidate : ui.window->findChildren<QLineEdit *>(QStringLiteral("loginCodeField")))
        field = platform::ui::Navigator::isMounted(candidate) ? candidate : field;
    QVERIFY(field);
    QTest::keyClicks(field, QStringLiteral("7"));
    QTest::keyClick(field, Qt::Key_Return);
    ui.settle();
    auto *products = qobject_cast<Prods_Screen *>(ui.topPage());
    QVERIFY(products);

    ui.clock.advance(after);
    platform::spawnForScreen(products, [&] { return products->tapProduct(0); });
    ui.settle();
    QCOMPARE(qobject_cast<AddProd_Screen *>(ui.topPage()) != nullptr, opens);
    QCOMPARE(bool(LocalCmd::addProdAberto), opens);
}

void TestOpeners::refusedPushBuildsNoPage_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<qint64>("after"); // milliseconds since the last accepted push
    QTest::addColumn<bool>("accepted");
    for (const char *action : {"Consumidos", "Ferramentas", "long press on Todos"}) {
        QTest::addRow("%s 300 ms after a push: refused", action) << action << qint64(300) << false;
        QTest::addRow("%s 600 ms after a push: pushed", action) << action << qint64(600) << true;
    }
}

// A push the guard refuses builds no page: the consumed-items screen would ask the server for the
// comanda's items, the settings menu switch the NFC listener off and on, the search index every
// product.
void TestOpeners::refusedPushBuildsNoPage()
{
    QFETCH(QString, action);
    QFETCH(qint64, after);
    QFETCH(bool, accepted);
    int built = 0;
    bool settingsFlag = false;
    Routes::add<route::Cmd_Screen>([&built](const route::Cmd_Screen &) {
        ++built;
        return new Cmd_Screen;
    });
    Routes::add<route::ConfigOptions>([&built, &settingsFlag](const route::ConfigOptions &) {
        ++built;
        auto *menu = new ConfigOptions;
        settingsFlag = NfcListenerService::configAberta;
        return menu;
    });
    Routes::add<route::SearchProdScreen>([&built](const route::SearchProdScreen &) {
        ++built;
        return new SearchProdScreen;
    });
    ShellWindow ui;
    Prods_Screen *products = openProducts(ui);
    QVERIFY(products);
    QTRY_COMPARE(countRequests(m_sim, kItems), 1);
    // A push was accepted `after` ms ago.
    QVERIFY(Navigation::claimPush());
    ui.clock.advance(after);

    if (action == QLatin1String("Consumidos"))
        menuButton(products, "consumidos")->click();
    else if (action == QLatin1String("Ferramentas"))
        menuButton(products, "config")->click();
    else
        platform::spawnForScreen(products, [&] { return products->longPressTodos(); });
    ui.settle();
    QCOMPARE(built, accepted ? 1 : 0);
    QCOMPARE(settingsFlag, accepted && action == QLatin1String("Ferramentas"));
    QCOMPARE(ui.topPage() != products, accepted);
    QTest::qWait(100);
    QCOMPARE(countRequests(m_sim, kItems), 1 + (accepted && action == QLatin1String("Consumidos") ? 1 : 0));
    if (accepted) {
        Navigation::pop(ui.topPage());
        ui.settle();
    }
}

void TestOpeners::scannedProductRedrawsTheProductScreenBelow_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("product barcode") << QStringLiteral("7891000001035");
    QTest::newRow("linked barcode") << QStringLiteral("7801000001027");
    QTest::newRow("scale label") << QStringLiteral("2001010043725");
}

// A product scanned on the product screen opens the add-product screen over it; once that is
// popped, the product screen under it (no new one) draws itself again: its grid shows the shown
// products and its header the comanda's item count.
void TestOpeners::scannedProductRedrawsTheProductScreenBelow()
{
    QFETCH(QString, code);
    ShellWindow ui;
    Prods_Screen *products = openProducts(ui);
    QVERIFY(products);

    ui.scan(code);
    ui.settle();
    QTRY_VERIFY(qobject_cast<AddProd_Screen *>(ui.topPage()));

    QSignalSpy redrawn(products->shell(), &MainScreen::refreshed);
    ui.clock.advance(600);
    Navigation::pop(ui.topPage());
    QTRY_COMPARE(ui.topPage(), static_cast<QWidget *>(products));
    ui.settle();
    QCOMPARE(ui.navigator->routeNames().mid(1), (QStringList{"InitScreen", "Prods_Screen"}));
    QVERIFY(!redrawn.isEmpty());
    QCOMPARE(products->gridModel()->rowCount(), int(ProdRepository::prodsShow->size()));
    QVERIFY(products->headerText().contains(QString::number(LocalCmd::qtdeItens)));
}

void TestOpeners::searchChoiceWithinTheGuardMakesNothing_data()
{
    QTest::addColumn<qint64>("after"); // milliseconds from opening the search to the choice
    QTest::addColumn<bool>("opens");
    QTest::newRow("300 ms: refused") << qint64(300) << false;
    QTest::newRow("600 ms: the add-product screen") << qint64(600) << true;
}

void TestOpeners::searchChoiceWithinTheGuardMakesNothing()
{
    QFETCH(qint64, after);
    QFETCH(bool, opens);
    ShellWindow ui;
    Prods_Screen *products = openProducts(ui);
    QVERIFY(products);
    typeEntry(OrderState::Entry::Product, QStringLiteral("10"));
    platform::spawnForScreen(products, [&] { return products->longPressTodos(); });
    ui.settle();
    auto *search = qobject_cast<SearchProdScreen *>(ui.topPage());
    QVERIFY(search);
    const int observations = countRequests(m_sim, QStringLiteral("func_GetObservacoes"));
    ui.clock.advance(after);
    search->escolher(0);
    ui.settle();
    QCOMPARE(qobject_cast<AddProd_Screen *>(ui.topPage()) != nullptr, opens);
    if (opens) {
        QVERIFY(!LocalCmd::prodSelected->codProd.isEmpty());
        QTRY_COMPARE(countRequests(m_sim, QStringLiteral("func_GetObservacoes")), observations + 1);
        return;
    }
    // No add-product screen was made: nothing asked of the server, the typed code and the chosen
    // product as they were.
    QCOMPARE(ui.topPage(), products);
    QTest::qWait(100);
    QCOMPARE(countRequests(m_sim, QStringLiteral("func_GetObservacoes")), observations);
    QCOMPARE(LocalCmd::prodController().text(), QStringLiteral("10"));
    QVERIFY(LocalCmd::prodSelected->codProd.isEmpty());
    QVERIFY(!LocalCmd::addProdAberto);
}

QTEST_MAIN(TestOpeners)
#include "tst_openers.moc"
