// The add-product screen against the store simulator: the exact item and header it posts, the
// checks of Confirm, how each kind of reply ends, the confirmation guard, and two screens stacked
// by a scan.

#include "prods_test_support.h"
#include "isolated_store.h"

#include "Screens/main_screen.h"
#include "Screens/prods_screen.h"
#include "Widgets/keyboard.h"
#include "core/services/comanda_insert.h"
#include "core/services/server_clock.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace prods_test;
using nlohmann::ordered_json;

// Every test starts with comanda 12 open on table 4 holding one item, so a successful insert
// brings the item count to 2.
class TestAddProd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void exactBody_data();
    void exactBody();
    void plusMinus_data();
    void plusMinus();
    void checks_data();
    void checks();
    void replies_data();
    void replies();
    void oneInsertPerConfirmation_data();
    void oneInsertPerConfirmation();
    void lostAnswer_data();
    void lostAnswer();
    void stackedScreensKeepTheirOwn();
    void inicioFromAddProductClosesTheComanda();
    void screenshot();

private:
    // Pushes a new add-product screen for the product code over the base page. When the quantity
    // is not "1", it types that quantity into the shared quantity field.
    AddProd_Screen *open(ShellWindow &ui, const QString &code, const QString &quantity = QStringLiteral("1"));
    // Bodies the simulator received for the insert function, and for the read of comanda lines,
    // oldest first.
    QStringList inserts() { return bodiesOf(m_sim, QStringLiteral("func_InserirComanda")); }
    QStringList itemReads() { return bodiesOf(m_sim, QStringLiteral("func_MostrarComandasItens")); }
    // The lines of comanda 12 on the server, read past the terminal.
    storesim::Json lines()
    {
        // Reads the lines straight from the simulator. parse is asked not to throw, so a body that
        // is not JSON gives a discarded value instead of an exception.
        const QByteArray body = m_sim.get(QStringLiteral("/datasnap/rest/tvesmar/func_MostrarComandasItens/T/12")).body;
        return storesim::Json::parse(body.toStdString(), nullptr, false);
    }

    // Folder for the isolated start in initTestCase; the simulator runs with this folder's seed.
    QTemporaryDir m_support;
    StoreSimFixture m_sim{seedArguments()};
};

void TestAddProd::initTestCase()
{
    QVERIFY(testsupport::startIsolated(m_support, m_sim));
}

void TestAddProd::init()
{
    // resetStore fails when the simulator cannot reset or the store lists do not load. The comanda
    // opened afterwards is the one every test inserts into.
    QVERIFY(resetStore(m_sim));
    openComanda(12, 4, QStringLiteral("5001"), 1);
}

AddProd_Screen *TestAddProd::open(ShellWindow &ui, const QString &code, const QString &quantity)
{
    // Clear of the double-tap guard of an earlier push.
    ui.clock.advance(1000);
    // The product is chosen in the order state before the screen is made and pushed.
    OrderState::current().selectProduct(product(code));
    auto *screen = new AddProd_Screen;
    Navigation::slidePush(ui.base, screen);
    ui.settle();
    // A fresh screen leaves "1" in the shared field, so only other quantities are typed.
    if (quantity != QLatin1String("1"))
        AddProd_ScreenState::addController().setText(quantity);
    return screen;
}

// The total is price times quantity as a double, printed in its shortest exact form: 6.5 × 2 =
// 13.0, and 1.1 × 3 gives 3.3000000000000003. With the fee on, acrescimo is a tenth of the total
// with two places (13.0 → "1.30"); otherwise it is "". obs is null when nothing is added;
// otherwise it holds the presets in order and the typed text last, joined by ", ".
void TestAddProd::exactBody_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<bool>("fee");
    QTest::addColumn<bool>("impAtiva");
    QTest::addColumn<bool>("notShowKds");
    QTest::addColumn<int>("codFunc");
    QTest::addColumn<QStringList>("presets"); // preset texts added, then typed text last ("" none)
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("acrescimo");
    QTest::addColumn<QString>("obs"); // "null" for JSON null
    QTest::newRow("6.5 x 2, fee on") << "7" << "2" << true << true << false << 0 << QStringList{} << "" << "13.0" << "1.30" << "null";
    QTest::newRow("fee off, employee 12") << "7" << "2" << false << true << false << 12 << QStringList{} << "" << "13.0" << "" << "null";
    QTest::newRow("1.1 x 3, options flipped") << "12" << "3" << false << false << true << 0 << QStringList{} << "" << "3.3000000000000003" << "" << "null";
    QTest::newRow("two presets and a typed one") << "7" << "1" << false << true << false << 0 << QStringList{"SEM GELO", "COM LIMAO"} << "gelo a parte"
                                                  << "6.5" << "" << "SEM GELO, COM LIMAO, gelo a parte";
}

void TestAddProd::exactBody()
{
    QFETCH(QString, code);
    QFETCH(QString, quantity);
    QFETCH(bool, fee);
    QFETCH(bool, impAtiva);
    QFETCH(bool, notShowKds);
    QFETCH(int, codFunc);
    QFETCH(QStringList, presets);
    QFETCH(QString, typed);
    QFETCH(QString, total);
    QFETCH(QString, acrescimo);
    QFETCH(QString, obs);
    // The fee needs both flags. impAtiva false and notShowKds true each add one field to the item,
    // and codFunc goes out as COD_VEND.
    HostConfig::usaTaxaServico = HostConfig::taxa = fee;
    HostConfig::impAtiva = impAtiva;
    HostConfig::notShowKds = notShowKds;
    FuncInfo::codFunc = codFunc;
    ShellWindow ui;
    AddProd_Screen *screen = open(ui, code, quantity);
    if (!presets.isEmpty()) {
        // The preset observations arrive after the screen opens, so the test waits for them before
        // looking up each text's row.
        QTRY_VERIFY(!screen->obsDepartamento().empty());
        for (const QString &text : presets) {
            int row = -1;
            for (std::size_t i = 0; i < screen->obsDepartamento().size(); ++i)
                if (screen->obsDepartamento()[i]->observacao == text)
                    row = int(i);
            QVERIFY(row >= 0);
            screen->addPreset(row);
        }
    }
    screen->obsController().setText(typed);
    // The date and hour are taken from the server clock just before the click, in the format the
    // insert sends them.
    const QString when = ServerClock::now().toString(QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    QPointer<AddProd_Screen> guard = screen;
    screen->confirmButton()->click();
    QTRY_COMPARE(inserts().size(), 1);
    // On success the screen closes itself, which the QPointer sees as null.
    QTRY_VERIFY(!guard);
    QCOMPARE(LocalCmd::qtdeItens, 2);

    // The body is a two-element array: the header inside a one-element array, then the item inside
    // another.
    const ordered_json body = ordered_json::parse(inserts().front().toStdString());
    // ordered_json keeps insertion order, so the expected keys are written in the order the insert
    // must send them.
    ordered_json header = ordered_json::object();
    header["NUM_COMANDA"] = "12";
    header["CHK_BAIXA"] = "F";
    header["COD_LOJA"] = "1";
    header["FLG_TIPO_DOC"] = "C";
    header["DATA"] = when.toStdString();
    header["HORA"] = when.toStdString();
    header["CONTATO"] = "";
    header["MESA"] = 4;
    ordered_json item = ordered_json::object();
    item["NUM_COMANDA"] = "12";
    item["DATA"] = when.toStdString();
    item["HORA"] = when.toStdString();
    item["CHK_BAIXA"] = "F";
    item["COD_LOJA"] = "1";
    // These two fields appear only when their option turns something off; otherwise they are
    // absent rather than set to another value.
    if (!impAtiva)
        item["STS_IMP_ITENS"] = "N";
    if (notShowKds)
        item["FLG_STATUS_PREPARO"] = "N";
    item["COD_PROD"] = code.toStdString();
    item["VLR_QTDE"] = quantity.toStdString();
    item["VLR_PRECO"] = product(code)->vlrPrecoReal.toStdString();
    item["VLR_TOTAL"] = total.toStdString();
    item["OBS"] = obs == QLatin1String("null") ? ordered_json(nullptr) : ordered_json(obs.toStdString());
    item["COD_VEND"] = codFunc;
    item["ACRESCIMO"] = acrescimo.toStdString();
    const ordered_json expected = ordered_json::array({ordered_json::array({header}), ordered_json::array({item})});
    // Parsing and dumping again compares content and key order, whatever spacing the body was
    // written with.
    QCOMPARE(QString::fromStdString(body.dump()), QString::fromStdString(expected.dump()));
    // Compact, keys in this order.
    QCOMPARE(inserts().front(), QString::fromStdString(expected.dump()));
}

// Plus goes to the ceiling plus one: 1.5 → 3, 3.7 → 5, 0 → 1. Minus goes to the ceiling minus one
// (1.5 → 1, 3.7 → 3), but a quantity of 1 or less stays as it is. Text that is not a number is
// left unchanged by both.
void TestAddProd::plusMinus_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("plus");
    QTest::addColumn<QString>("minus");
    QTest::newRow("1") << "1" << "2" << "1";
    QTest::newRow("1.5") << "1.5" << "3" << "1";
    QTest::newRow("3.7") << "3.7" << "5" << "3";
    QTest::newRow("0.5") << "0.5" << "2" << "0.5";
    QTest::newRow("0") << "0" << "1" << "0";
    QTest::newRow("not a number") << "abc" << "abc" << "abc";
}

void TestAddProd::plusMinus()
{
    QFETCH(QString, start);
    QFETCH(QString, plus);
    QFETCH(QString, minus);
    ShellWindow ui;
    AddProd_Screen *screen = open(ui, QStringLiteral("7"), start);
    screen->plus();
    QCOMPARE(AddProd_ScreenState::addController().text(), plus);
    AddProd_ScreenState::addController().setText(start);
    screen->minus();
    QCOMPARE(AddProd_ScreenState::addController().text(), minus);
    // The field on screen shows the same text as the shared controller.
    QCOMPARE(screen->quantityField()->text(), minus);
}

// Each row breaks one rule. Text that is not a number fails the same minimum check as 0.0009. A
// price of 0 and a price that is not a number give the same message. "2." counts as a fraction for
// product 7, which is sold by unit. An empty message means the entry passes, and 0.001 is the
// lowest quantity allowed.
void TestAddProd::checks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<qint64>("comanda");
    QTest::addColumn<QString>("message");
    QTest::newRow("comma") << "7" << "1,5" << qint64(12) << "Favor utilizar ' . '";
    QTest::newRow("not a number") << "7" << "abc" << qint64(12) << "A quantidade do produto não pode ser menor que 0.001";
    QTest::newRow("0.0009") << "30" << "0.0009" << qint64(12) << "A quantidade do produto não pode ser menor que 0.001";
    QTest::newRow("price 0") << "112" << "1" << qint64(12) << "Produto com o valor igual ou menor a 0 não pode ser inserido na comanda.";
    QTest::newRow("price abc") << "5" << "1" << qint64(12) << "Produto com o valor igual ou menor a 0 não pode ser inserido na comanda.";
    QTest::newRow("no comanda") << "7" << "1" << qint64(0) << "Comanda inválida. Selecione uma comanda.";
    QTest::newRow("unit 2.") << "7" << "2." << qint64(12) << "Produto vendido por unidade, favor verificar!";
    QTest::newRow("unit 1.5") << "7" << "1.5" << qint64(12) << "Produto vendido por unidade, favor verificar!";
    QTest::newRow("0.001 passes") << "30" << "0.001" << qint64(12) << "";
}

void TestAddProd::checks()
{
    QFETCH(QString, code);
    QFETCH(QString, quantity);
    QFETCH(qint64, comanda);
    QFETCH(QString, message);
    // A comanda number of 0 means none is held; the other rows keep 12.
    renumber(comanda);
    ShellWindow ui;
    AddProd_Screen *screen = open(ui, code, quantity);
    QPointer<AddProd_Screen> guard = screen;
    screen->confirmButton()->click();
    if (message.isEmpty()) {
        QTRY_COMPARE(inserts().size(), 1);
        QTRY_VERIFY(!guard);
        return;
    }
    ui.settle();
    QCOMPARE(topDialogText(ui), message);
    // After a failed check, the screen is released for another try and nothing has been posted.
    QVERIFY(screen->liberado());
    QCOMPARE(inserts().size(), 0);
    // Confirm works again once the entry is mended.
    ui.navigator->pop();
    // The comanda and product are set back to valid ones so that a second confirmation can pass.
    renumber(12);
    OrderState::current().selectProduct(product(QStringLiteral("7")));
    // Product 7 is retried on the same screen with a whole quantity. For the other products, the
    // screen is cancelled and a new one for product 7 is opened.
    if (code == QLatin1String("7")) {
        AddProd_ScreenState::addController().setText(QStringLiteral("2"));
        screen->confirmButton()->click();
        QTRY_COMPARE(inserts().size(), 1);
        QTRY_VERIFY(!guard);
    } else {
        screen->cancelButton()->click();
        QTRY_VERIFY(!guard);
        AddProd_Screen *fixed = open(ui, QStringLiteral("7"), QStringLiteral("2"));
        fixed->confirmButton()->click();
        QTRY_COMPARE(inserts().size(), 1);
    }
}

// body replaces the simulator's answer, drop closes the connection, and hang never answers. An
// answer without a text result gives the fixed server-failure message. A text result is shown
// after "Falha ao adicionar produto:" followed by "!", as plain text.
void TestAddProd::replies_data()
{
    QTest::addColumn<QString>("kind"); // body, drop, hang
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    const QString server = QString::fromUtf8(AddProd_Screen::kFalhaServidor);
    QTest::newRow("html page") << "body" << QByteArray("<html><body>500</body></html>") << server;
    QTest::newRow("array") << "body" << QByteArray("[]") << server;
    QTest::newRow("object") << "body" << QByteArray("{}") << server;
    QTest::newRow("empty result") << "body" << QByteArray(R"({"result":[]})") << server;
    QTest::newRow("number") << "body" << QByteArray(R"({"result":[1]})") << server;
    QTest::newRow("server text, as plain text") << "body" << QByteArray(R"({"result":["<b>Comanda</b> bloqueada"]})")
                                                << "Falha ao adicionar produto:<b>Comanda</b> bloqueada!";
    QTest::newRow("null message") << "body" << QByteArray(R"({"result":[null]})") << "Falha ao adicionar produto:Verifique o servidor!!";
    QTest::newRow("dropped") << "drop" << QByteArray() << server;
    QTest::newRow("time-out") << "hang" << QByteArray() << server;
}

void TestAddProd::replies()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    StoreSimFault fault;
    fault.drop = kind == QLatin1String("drop");
    fault.hang = kind == QLatin1String("hang");
    if (kind == QLatin1String("body"))
        fault.body = body;
    QVERIFY(m_sim.setFault(QStringLiteral("func_InserirComanda"), fault));
    ShellWindow ui;
    AddProd_Screen *screen = open(ui, QStringLiteral("7"), QStringLiteral("2"));
    QPointer<AddProd_Screen> guard = screen;
    screen->confirmButton()->click();
    // A dropped connection leaves the outcome unknown: the comanda is read again and, the line
    // not being there, the failure is shown.
    QTRY_VERIFY(!inserts().isEmpty());
    // A hanging insert keeps the screen busy until the test clock passes 15 seconds, when the
    // insert is given up.
    if (fault.hang) {
        ui.settle();
        QVERIFY(!screen->liberado());
        ui.clock.advance(15000);
    }
    if (fault.hang) {
        // The request given up on still hangs: a fresh simulator closes its connection, so the
        // abandoned reply ends instead of outliving the test.
        QTRY_VERIFY(screen->liberado());
        m_sim.stop();
        QVERIFY(m_sim.start());
        HostConfig::hostname = m_sim.address();
    }
    QTRY_VERIFY(screen->liberado());
    QTRY_COMPARE(topDialogText(ui), message);
    // After a failure the screen stays open with the item count unchanged, and the comanda is
    // still marked as having the add-product screen open.
    QVERIFY(guard);
    QCOMPARE(LocalCmd::qtdeItens, 1);
    QVERIFY(LocalCmd::addProdAberto);
    ui.navigator->pop();
    // With the faults cleared, the same screen inserts normally and closes, bringing the count to
    // 2.
    QVERIFY(m_sim.clearFaults());
    screen->confirmButton()->click();
    QTRY_VERIFY(!guard);
    QCOMPARE(LocalCmd::qtdeItens, 2);
    QVERIFY(!LocalCmd::addProdAberto);
}

// With no delay, the second click comes in the same turn as the first. With 500 ms, it comes after
// the simulator has already received the first insert.
void TestAddProd::oneInsertPerConfirmation_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::newRow("same turn") << 0;
    QTest::newRow("slow answer") << 500;
}

void TestAddProd::oneInsertPerConfirmation()
{
    QFETCH(int, delayMs);
    if (delayMs > 0) {
        StoreSimFault fault;
        fault.delayMs = delayMs;
        QVERIFY(m_sim.setFault(QStringLiteral("func_InserirComanda"), fault));
    }
    ShellWindow ui;
    AddProd_Screen *screen = open(ui, QStringLiteral("7"), QStringLiteral("2"));
    QPointer<AddProd_Screen> guard = screen;
    screen->confirmButton()->click();
    if (delayMs > 0)
        QTRY_COMPARE(inserts().size(), 1);
    // A second confirmation while the first insert runs must not post again.
    screen->confirmButton()->click();
    // Cancel while the insert runs: the line may still land, so the screen stays.
    screen->cancelButton()->click();
    ui.settle();
    QVERIFY(guard);
    QTRY_VERIFY(!guard);
    // Exactly one insert reached the simulator, and the item was counted once.
    QCOMPARE(inserts().size(), 1);
    QCOMPARE(LocalCmd::qtdeItens, 2);
}

// lands tells whether the server applied the line. Every kind except drop adds it, even when its
// answer is lost, cut off or later than the time-out.
void TestAddProd::lostAnswer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("lands"); // the server adds the line
    QTest::newRow("answered") << "none" << true;
    QTest::newRow("added, then the connection dropped") << "dropAfterApply" << true;
    QTest::newRow("added, answer cut in the middle") << "dropMidBody" << true;
    QTest::newRow("added, answer after the time-out") << "late" << true;
    QTest::newRow("dropped before the insert") << "drop" << false;
}

void TestAddProd::lostAnswer()
{
    QFETCH(QString, kind);
    QFETCH(bool, lands);
    StoreSimFault fault;
    fault.dropAfterApply = kind == QLatin1String("dropAfterApply");
    fault.dropMidBody = kind == QLatin1String("dropMidBody");
    fault.drop = kind == QLatin1String("drop");
    if (kind == QLatin1String("late"))
        fault.delayMs = 20000;
    ShellWindow ui;
    // An earlier line of the same product and quantity: the check after a lost answer must not
    // take it for the new one.
    ComandaInsert earlier;
    earlier.numComanda = 12;
    earlier.mesa = 4;
    // Same product and quantity as the screen will send, but with an older date and hour, so only
    // those fields tell the two lines apart.
    earlier.product = *product(QStringLiteral("7"));
    earlier.quantidade = QStringLiteral("2");
    ordered_json earlierBody = earlier.body();
    earlierBody[1][0]["DATA"] = earlierBody[1][0]["HORA"] = "01-01-2020 08:00:00";
    const QString insertPath = QStringLiteral("/datasnap/rest/tvesmar/func_InserirComanda/T");
    // The earlier line is posted straight to the simulator. The request log is cleared next, so
    // inserts() and itemReads() count only the screen's requests.
    QCOMPARE(m_sim.post(insertPath, QByteArray::fromStdString(earlierBody.dump())).body, QByteArray(R"({"result":["777"]})"));
    QCOMPARE(m_sim.send("DELETE", QStringLiteral("/__sim/requests"), {}, false).status, 200);
    // The fault is set after the earlier post, so that post is answered normally.
    if (kind != QLatin1String("none"))
        QVERIFY(m_sim.setFault(QStringLiteral("func_InserirComanda"), fault));
    AddProd_Screen *screen = open(ui, QStringLiteral("7"), QStringLiteral("2"));
    QPointer<AddProd_Screen> guard = screen;
    const storesim::Json before = lines();
    QVERIFY(before.is_array());
    // Reads already logged are counted first, so only a read made after confirmation shows in the
    // difference.
    const qsizetype readsBefore = itemReads().size();
    screen->confirmButton()->click();
    QTRY_COMPARE(inserts().size(), 1);
    if (kind == QLatin1String("late")) {
        ui.settle();
        QVERIFY(guard);
        QVERIFY(!screen->liberado());
        // The late answer takes 20 seconds. Advancing the test clock 15 seconds gives up on it
        // first, so the outcome comes from reading the comanda again.
        ui.clock.advance(15000);
    }
    if (lands) {
        // Counted as added, once: the screen closes as after a plain success.
        QTRY_VERIFY(!guard);
        QCOMPARE(LocalCmd::qtdeItens, 2);
    } else {
        QTRY_VERIFY(screen->liberado());
        QTRY_COMPARE(topDialogText(ui), QString::fromUtf8(AddProd_Screen::kFalhaServidor));
        QCOMPARE(LocalCmd::qtdeItens, 1);
    }
    // The network layer sent the write once, whatever happened to its connection.
    QCOMPARE(inserts().size(), 1);
    // The comanda is read again only when no answer told how the insert went.
    QCOMPARE(itemReads().size() - readsBefore, kind == QLatin1String("none") ? 0 : 1);
    const storesim::Json after = lines();
    // The server gains exactly one line when the insert landed and none otherwise.
    QCOMPARE(after.size(), before.size() + (lands ? 1 : 0));
    QVERIFY(m_sim.clearFaults());
    // When the line did not land, a retry on the same screen inserts it once.
    if (!lands) {
        ui.navigator->pop();
        screen->confirmButton()->click();
        QTRY_VERIFY(!guard);
        QCOMPARE(lines().size(), before.size() + 1);
    }
}

void TestAddProd::stackedScreensKeepTheirOwn()
{
    ShellWindow ui;
    // The first key typed replaces the starting 1, so tapping 3 gives "3".
    AddProd_Screen *a = open(ui, QStringLiteral("7"));
    auto *keys = a->keyboard();
    keys->tap(QStringLiteral("3"));
    QCOMPARE(a->quantidade(), QStringLiteral("3"));
    // A scan on this screen opens a second one, as the barcode routing does.
    ui.clock.advance(1000);
    OrderState::current().selectProduct(product(QStringLiteral("12")));
    auto *b = new AddProd_Screen;
    Navigation::slidePush(a, b);
    ui.settle();
    QPointer<AddProd_Screen> guardA = a, guardB = b;
    // The new screen starts with "1" in the shared field, while the first screen keeps its own
    // quantity of 3.
    QCOMPARE(AddProd_ScreenState::addController().text(), QStringLiteral("1"));
    QCOMPARE(a->quantidade(), QStringLiteral("3"));
    b->confirmButton()->click();
    QTRY_VERIFY(!guardB);
    QVERIFY(guardA);
    // A is back with its product and quantity, and the keypad types into it.
    QCOMPARE(a->product().codProd, QStringLiteral("7"));
    // Closing B gives the shared field back A's value, so A's keypad carries on from "3": tapping
    // 0 gives "30".
    QCOMPARE(AddProd_ScreenState::addController().text(), QStringLiteral("3"));
    QVERIFY(LocalCmd::addProdAberto);
    a->keyboard()->tap(QStringLiteral("0"));
    QCOMPARE(a->quantidade(), QStringLiteral("30"));
    // Set back to 3 so that the second insert can be checked against that quantity.
    AddProd_ScreenState::addController().setText(QStringLiteral("3"));
    a->confirmButton()->click();
    QTRY_COMPARE(inserts().size(), 2);
    QTRY_VERIFY(!guardA);
    const ordered_json second = ordered_json::parse(inserts()[1].toStdString());
    QCOMPARE(second[1][0]["COD_PROD"].get<std::string>(), std::string("7"));
    QCOMPARE(second[1][0]["VLR_QTDE"].get<std::string>(), std::string("3"));
    QVERIFY(!LocalCmd::addProdAberto);
    // Once A closes too, no add-product screen is marked open and the field is back at "1".
    QCOMPARE(AddProd_ScreenState::addController().text(), QStringLiteral("1"));

    // A's insert ending under B closes A only.
    StoreSimFault slow;
    // The 300 ms delay keeps A's insert running while B is pushed over it.
    slow.delayMs = 300;
    QVERIFY(m_sim.setFault(QStringLiteral("func_InserirComanda"), slow));
    ui.clock.advance(1000);
    a = open(ui, QStringLiteral("7"), QStringLiteral("4"));
    guardA = a;
    a->confirmButton()->click();
    ui.clock.advance(1000);
    OrderState::current().selectProduct(product(QStringLiteral("12")));
    b = new AddProd_Screen;
    guardB = b;
    Navigation::slidePush(a, b);
    QTRY_VERIFY(!guardA);
    QVERIFY(guardB);
    // A closed underneath B, which stays on top with its own product, and the comanda is still
    // marked as having an add-product screen open.
    QCOMPARE(ui.topPage(), static_cast<QWidget *>(b));
    QVERIFY(LocalCmd::addProdAberto);
    QCOMPARE(b->product().codProd, QStringLiteral("12"));
}

void TestAddProd::inicioFromAddProductClosesTheComanda()
{
    ShellWindow ui;
    auto *products = new Prods_Screen;
    Navigation::slidePush(ui.base, products);
    ui.settle();
    ui.clock.advance(1000);
    QPointer<Prods_Screen> guard = products;
    // tapProduct runs as an effect, as a tap would, and leaves an add-product screen for the first
    // product on top.
    platform::spawnEffect([&] { return products->tapProduct(0); });
    ui.settle();
    auto *add = qobject_cast<AddProd_Screen *>(ui.topPage());
    QVERIFY(add);
    QVERIFY(LocalCmd::addProdAberto);
    ui.clock.advance(1000);
    // inicio runs from the add-product screen's shell. settle runs repeatedly so that the steps
    // following it finish before the checks.
    platform::spawnEffect([&] { return add->shell()->inicio(); });
    for (int i = 0; i < 10; ++i)
        ui.settle();
    // Going back to the start closes the comanda: nothing is marked open and the number returns to
    // 0.
    QVERIFY(!LocalCmd::cmdAberta);
    QVERIFY(!LocalCmd::addProdAberto);
    QCOMPARE(LocalCmd::numComanda, 0);
}

void TestAddProd::screenshot()
{
    ShellWindow ui;
    AddProd_Screen *screen = open(ui, QStringLiteral("7"), QStringLiteral("2"));
    // The seed gives this product two preset observations, and adding both fills the screenshot.
    QTRY_COMPARE(screen->obsDepartamento().size(), std::size_t(2));
    screen->addPreset(0);
    screen->addPreset(1);
    ui.settle();
    saveShot(ui.window.get(), QStringLiteral("addprod-two-observations"));
    screen->addPreset(0);
    ui.settle();
    // Adding a preset that is already present opens this dialog and leaves the list unchanged.
    QCOMPARE(topDialogText(ui), QStringLiteral("Essa observação já foi adicionada."));
    ui.navigator->pop();
    ui.settle();
    QCOMPARE(screen->obsAdicionadas(), (QStringList{"SEM GELO", "COM LIMAO"}));
    // The layout: the keypad column is 30 % of the width.
    auto *column = screen->findChild<QWidget *>(QStringLiteral("keypadColumn"));
    // The check takes the width as 1280, so the column must be 384 pixels, within 2.
    QVERIFY(std::abs(column->width() - 1280 * 0.30) <= 2);
    // Removing index 0 drops the first added observation and keeps the rest in order.
    screen->removeAdded(0);
    QCOMPARE(screen->obsAdicionadas(), QStringList{"COM LIMAO"});
}

QTEST_MAIN(TestAddProd)
#include "tst_addprod.moc"
