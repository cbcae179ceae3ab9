// The numeric keypad: where each key types as the order flags change, the add-product preset, the
// product filter, Enter on a product code and on a comanda number (checked conversion, range,
// open or not yet open), the "use the reader" notice, and the long press on "back".

#include "shell_test_support.h"

#include "../support/order_state_support.h"

#include "BarcodeScan/barcode.h"
#include "BaseConfigs/host_config.h"
#include "BaseConfigs/local_cmd.h"
#include "Screens/addprod_screen.h"
#include "Screens/prods_screen.h"
#include "Widgets/keyboard.h"
#include "core/repositories/cmd_repository.h"
#include "core/repositories/prod_repository.h"
#include "core/services/config_service.h"
#include "platform/ui/dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Puts every shared static back to a known start before each test: the add-product preset "1" with
// primeiraTecla set, the seller and digit-blocking flags off, the comanda range 1 to 100000, no
// comandas, and five products listed with all of them shown. The codes are picked for a substring
// filter: "1" matches every code but "5", and "12" matches only "12" and "112".
void resetOrderState()
{
    AddProd_ScreenState::addController().setText(QStringLiteral("1"));
    AddProd_ScreenState::primeiraTecla = true;
    HostConfig::identificaVendedor = HostConfig::vendedorSempre = HostConfig::bloqueDigit = false;
    // The comanda-number test narrows faixaFinal to 500, so its range message quotes "1 a 500".
    ConfigService::faixaInicial = 1;
    ConfigService::faixaFinal = 100000;
    CmdRepository::comandasList.clear();
    auto prods = std::make_shared<RecordList<Prods>>();
    for (const char *code : {"1", "12", "112", "21", "5"}) {
        Prods p;
        p.codProd = QString::fromLatin1(code);
        p.descricao = QStringLiteral("P") + p.codProd;
        prods->push_back(std::make_shared<const Prods>(p));
    }
    ProdRepository::prods.replace(RecordSnapshot<Prods>(prods));
    OrderState::current().showAllProducts();
}

// Builds an immutable comanda record. Mesa, item count and document are kept as strings here, and
// the comanda test reads mesa and qtdeItens back as ints, so "7" must come out as 7.
std::shared_ptr<const Comanda> comanda(const QString &number, const QString &mesa, const QString &itens, const QString &doc)
{
    Comanda c;
    c.numComanda = number;
    c.mesa = mesa;
    c.qtdeItens = itens;
    c.documento = doc;
    return std::make_shared<const Comanda>(c);
}

QStringList shownCodes()
{
    QStringList out;
    for (const auto &p : *ProdRepository::prodsShow)
        out << p->codProd;
    return out;
}

// Returns an empty string when no dialog is on top, so a row can expect "" to mean "no dialog". It
// tries the title label before the message label. A dialog with neither label yields "<dialog>",
// so an open dialog never compares equal to "".
QString dialogText(const ShellWindow &ui)
{
    const platform::ui::Route *top = ui.navigator->topRoute();
    if (!top || top->kind != platform::ui::RouteKind::Dialog)
        return {};
    for (const char *name : {"titleDialogText", "modalsMsgText"}) {
        if (auto *label = top->page->findChild<QLabel *>(QLatin1String(name)))
            return label->text();
    }
    return QStringLiteral("<dialog>");
}

// Taps each key in order, one tap per string, so a multi-character string is a single key name
// such as "back" or "Enter".
void type(Keyboard *keyboard, const QStringList &keys)
{
    for (const QString &k : keys)
        keyboard->tap(k);
}

} // namespace

class TestKeypad : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before every test function and every data row, so no row sees flags,
    // fields or comandas left behind by the previous one.
    void init()
    {
        m_order.renew();
        resetOrderState();
    }

    void routesByTheFlags_data();
    void routesByTheFlags();
    void firstKeyReplacesThePresetQuantity();
    void filtersProductsByCode();
    void enterOnAProductCode_data();
    void enterOnAProductCode();
    void enterOnAComandaNumber_data();
    void enterOnAComandaNumber();
    void enterRefusedByTheGuardChangesNothing();
    void readerNotice_data();
    void readerNotice();
    void longPressOnBack();
    void headerFollowsTheTarget();

private:
    FreshOrder m_order;
};

// The flags column is a comma list of OrderState transitions to apply. The field column is a key
// of the controller map that the test checks.
void TestKeypad::routesByTheFlags_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("field");
    QTest::newRow("table field even with a comanda open") << "mesa,cmd" << "mesaKey";
    QTest::newRow("people field") << "pessoas,cmd" << "people";
    QTest::newRow("add-product quantity") << "add,cmd" << "add";
    QTest::newRow("product code") << "cmd" << "prod";
    QTest::newRow("comanda number") << "" << "cmd";
}

// The transitions run in the fixed order cmd, add, mesa, pessoas, so each row shows which later
// flag takes precedence. For example, "mesa,cmd" still routes to the table field. Enter is tapped
// only for fields where it should type nothing; on a product code or a comanda number it would
// start a lookup or open a comanda, as the later tests show.
void TestKeypad::routesByTheFlags()
{
    QFETCH(QString, flags);
    QFETCH(QString, field);
    ShellWindow ui;
    auto *keyboard = new Keyboard(ui.base);
    OrderState &state = OrderState::current();
    if (flags.contains("cmd"))
        state.productCodesAgain();
    if (flags.contains("add"))
        state.addProdOnTop();
    if (flags.contains("mesa"))
        state.tablePanelOpened();
    if (flags.contains("pessoas"))
        state.targetPeopleField();
    // With primeiraTecla cleared and the field empty, the add-product row types plainly instead of
    // replacing the preset "1".
    AddProd_ScreenState::primeiraTecla = false;
    AddProd_ScreenState::addController().clear();
    // "." and "*" go in like digits; "back" takes the last character; Enter types nothing here.
    type(keyboard, {"4", ".", "*", "7", "back"});
    if (field != "prod" && field != "cmd")
        keyboard->tap("Enter");
    // Every field is checked, not only the target: exactly one holds "4.*" and all the others are
    // empty. Depth 1 then shows that nothing was pushed.
    const QMap<QString, const platform::TextController *> fields{
        {"mesaKey", &LocalCmd::mesaKeyController()}, {"people", &LocalCmd::peopleController()},
        {"add", &AddProd_ScreenState::addController()}, {"prod", &LocalCmd::prodController()},
        {"cmd", &LocalCmd::cmdController()}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        QCOMPARE(it.value()->text(), it.key() == field ? QStringLiteral("4.*") : QString());
    QCOMPARE(ui.navigator->depth(), 1);
}

// The add-product preset "1" is replaced by the first key and not extended, so typing 2 then 5
// gives "25", not "125".
void TestKeypad::firstKeyReplacesThePresetQuantity()
{
    ShellWindow ui;
    auto *keyboard = new Keyboard(ui.base);
    OrderState::current().productCodesAgain();
    OrderState::current().addProdOnTop();
    QCOMPARE(AddProd_ScreenState::addController().text(), QStringLiteral("1"));
    type(keyboard, {"2", "5"});
    QCOMPARE(AddProd_ScreenState::addController().text(), QStringLiteral("25"));
    // Even "back" as the first key removes the preset.
    AddProd_ScreenState::addController().setText(QStringLiteral("1"));
    AddProd_ScreenState::primeiraTecla = true;
    keyboard->tap("back");
    QCOMPARE(AddProd_ScreenState::addController().text(), QString());
    QVERIFY(!AddProd_ScreenState::primeiraTecla);
}

// A category is selected first, because typing a code must clear it. Each key that changes the
// code emits changed once. "1" and "2" give 2 signals, the first "back" gives 3, and the second,
// which empties the code, gives 4. The third "back", on an empty code, leaves the count at 4.
void TestKeypad::filtersProductsByCode()
{
    ShellWindow ui;
    auto *keyboard = new Keyboard(ui.base);
    OrderState::current().productCodesAgain();
    Categorias bebidas;
    bebidas.codCategoria = QStringLiteral("3");
    bebidas.descricao = QStringLiteral("BEBIDAS");
    Prods_ScreenState::catSelected = std::make_shared<const Categorias>(bebidas);
    QSignalSpy notified(&ProdRepository::prodsShowNot(), &ProdsNotifier::changed);
    type(keyboard, {"1", "2"});
    QCOMPARE(shownCodes(), (QStringList{"12", "112"}));
    QCOMPARE(notified.size(), 2);
    QVERIFY(Prods_ScreenState::catSelected->codCategoria.isEmpty());
    keyboard->tap("back");
    QCOMPARE(shownCodes(), (QStringList{"1", "12", "112", "21"}));
    QCOMPARE(notified.size(), 3);
    keyboard->tap("back");
    QCOMPARE(shownCodes(), (QStringList{"1", "12", "112", "21", "5"}));
    // "back" on an empty code runs no filter.
    keyboard->tap("back");
    QCOMPARE(notified.size(), 4);
}

void TestKeypad::enterOnAProductCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("the first match") << "12" << "12";
    QTest::newRow("no product") << "99" << "";
}

// The products screen is pushed and the clock is advanced past its slide before typing, and the
// screen's own keyboard is used. Code "12" matches both "12" and "112", and the first match is the
// one chosen.
void TestKeypad::enterOnAProductCode()
{
    QFETCH(QString, code);
    QFETCH(QString, chosen);
    ShellWindow ui;
    auto *products = new Prods_Screen;
    Navigation::slidePush(ui.base, products);
    ui.clock.advance(600);
    OrderState::current().productCodesAgain();
    Keyboard *keyboard = products->keyboard();
    for (const QChar c : code)
        keyboard->tap(QString(c));
    keyboard->tap("Enter");
    if (chosen.isEmpty()) {
        QCOMPARE(dialogText(ui), QStringLiteral("Produto não encontrado."));
        QCOMPARE(LocalCmd::prodController().text(), code);
        QVERIFY(!LocalCmd::addProdAberto);
        return;
    }
    QVERIFY(qobject_cast<AddProd_Screen *>(ui.topPage()));
    QCOMPARE(LocalCmd::prodSelected->codProd, chosen);
    QVERIFY(LocalCmd::addProdAberto);
    // Closed from the products screen: no second products screen; the code field empties then.
    qobject_cast<AddProd_Screen *>(ui.topPage())->cancel();
    ui.settle();
    QCOMPARE(ui.topPage(), products);
    QCOMPARE(LocalCmd::prodController().text(), QString());
}

// "99" is missing from the list but inside 1..500, so it opens with zeros and an empty document.
// "999" is past 500 and gets the range message. "0" is below the range start yet counts as
// invalid, not out of range. The 20-digit number is beyond a 64-bit signed integer, so the checked
// conversion refuses it.
void TestKeypad::enterOnAComandaNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("opened");
    QTest::addColumn<int>("mesa");
    QTest::addColumn<int>("itens");
    QTest::addColumn<QString>("documento");
    const QString invalid = QStringLiteral("Comanda inválida.");
    const QString range = QStringLiteral("Comanda fora de intervalo.\nSeu intervalo de comanda atual é: 1 a 500");
    QTest::newRow("open comanda") << "45" << "" << 45 << 7 << 3 << "5003";
    QTest::newRow("not yet open") << "99" << "" << 99 << 0 << 0 << "";
    QTest::newRow("out of range") << "999" << range << 0 << 0 << 0 << "";
    QTest::newRow("empty") << "" << invalid << 0 << 0 << 0 << "";
    QTest::newRow("a point") << "." << invalid << 0 << 0 << 0 << "";
    QTest::newRow("a star") << "*" << invalid << 0 << 0 << 0 << "";
    QTest::newRow("decimal") << "1.5" << invalid << 0 << 0 << 0 << "";
    QTest::newRow("20 digits") << "12345678901234567890" << invalid << 0 << 0 << 0 << "";
    QTest::newRow("zero") << "0" << invalid << 0 << 0 << 0 << "";
}

// Only comandas 12 and 45 exist, with mesa, items and document given as strings. Settle lets any
// push or dialog finish before the outcome is read.
void TestKeypad::enterOnAComandaNumber()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(int, opened);
    QFETCH(int, mesa);
    QFETCH(int, itens);
    QFETCH(QString, documento);
    ConfigService::faixaFinal = 500;
    CmdRepository::comandasList.replace(RecordRows<Comanda>{comanda("12", "4", "1", "5001"), comanda("45", "7", "3", "5003")});
    ShellWindow ui;
    auto *keyboard = new Keyboard(ui.base);
    for (const QChar c : typed)
        keyboard->tap(QString(c));
    keyboard->tap("Enter");
    ui.settle();
    QCOMPARE(LocalCmd::numComanda, opened);
    QCOMPARE(dialogText(ui), message);
    // On success the number, table, items and document come from the list entry, or zeros and an
    // empty document for a new comanda. Both the comanda and mesa inputs are emptied.
    if (opened) {
        QVERIFY(qobject_cast<Prods_Screen *>(ui.topPage()));
        QCOMPARE(LocalCmd::mesa, mesa);
        QCOMPARE(LocalCmd::qtdeItens, itens);
        QCOMPARE(LocalCmd::documento, documento);
        QVERIFY(LocalCmd::cmdAberta);
        QCOMPARE(LocalCmd::cmdController().text(), QString());
        QCOMPARE(LocalCmd::mesaController().text(), QString());
    } else {
        // Refused: the typed text stays, nothing opens.
        QCOMPARE(LocalCmd::cmdController().text(), typed);
        QVERIFY(!LocalCmd::cmdAberta);
        QCOMPARE(ui.navigator->routeNames().filter("Prods_Screen"), QStringList{});
    }
}

// Pushing and popping a page, then advancing 300 ms, brings the home grid back on top. Once
// homeStarted has run, comanda 12 is still the held number while cmdAberta is false. Enter on "45"
// is then refused: 12 stays, "45" stays typed, and nothing is pushed.
void TestKeypad::enterRefusedByTheGuardChangesNothing()
{
    ShellWindow ui;
    auto *keyboard = new Keyboard(ui.base);
    Navigation::slidePush(ui.base, new BasePage);
    Navigation::pop(ui.topPage());
    ui.clock.advance(300);
    // Comanda 12 still held while the home grid types a number.
    OrderState::current().openComanda(12, 0, 0, QString());
    OrderState::current().homeStarted();
    type(keyboard, {"4", "5", "Enter"});
    QCOMPARE(LocalCmd::numComanda, 12);
    QVERIFY(!LocalCmd::cmdAberta);
    QCOMPARE(LocalCmd::cmdController().text(), QStringLiteral("45"));
    QCOMPARE(ui.navigator->depth(), 1);
}

void TestKeypad::readerNotice_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("closes by itself after 3 s") << "";
    QTest::newRow("closed by its button first") << "button";
    QTest::newRow("another dialog over it stays") << "dialog";
}

// With bloqueDigit set, Enter on a comanda number only shows the notice, keeps the typed "45" and
// opens nothing. At 2999 ms nothing closes. At 3000 ms the timer closes the notice only if the
// notice is still on top. In the "dialog" row it removes neither "outro" nor the notice beneath
// it.
void TestKeypad::readerNotice()
{
    QFETCH(QString, meanwhile);
    HostConfig::bloqueDigit = true;
    ShellWindow ui;
    auto *keyboard = new Keyboard(ui.base);
    type(keyboard, {"4", "5", "Enter"});
    QCOMPARE(dialogText(ui), QStringLiteral("Utilize o leitor para informar a comanda"));
    QCOMPARE(LocalCmd::cmdController().text(), QStringLiteral("45"));
    QCOMPARE(LocalCmd::numComanda, 0);
    if (meanwhile == "button") {
        ui.navigator->topRoute()->page->findChild<QPushButton *>()->click();
        QCOMPARE(ui.navigator->depth(), 1);
        // Something else opens before the 3 s are over: the notice's timer must leave it alone.
        platform::ui::showDialog(ui.base, platform::ui::makeTitleDialog(QStringLiteral("outro")));
    } else if (meanwhile == "dialog") {
        platform::ui::showDialog(ui.base, platform::ui::makeTitleDialog(QStringLiteral("outro")));
    }
    const int before = ui.navigator->depth();
    ui.clock.advance(2999);
    ui.settle();
    QCOMPARE(ui.navigator->depth(), before);
    ui.clock.advance(1);
    ui.settle();
    QCOMPARE(ui.navigator->depth(), meanwhile.isEmpty() ? 1 : before);
    if (!meanwhile.isEmpty())
        QCOMPARE(dialogText(ui), QStringLiteral("outro"));
}

// The keyboard is resized and shown so the back key has real geometry for the mouse events. The
// threshold lies between 499 and 500 ms: a 499 ms press acts as a tap and turns "12" into "1". At
// 500 ms the comanda field empties while the key is still held, and the later release types
// nothing.
void TestKeypad::longPressOnBack()
{
    ShellWindow ui;
    auto *keyboard = new Keyboard(ui.base);
    keyboard->resize(300, 600);
    typeEntry(OrderState::Entry::Comanda, QStringLiteral("45"));
    OrderState::current().productCodesAgain();
    typeEntry(OrderState::Entry::Product, QStringLiteral("12"));
    keyboard->show();
    QPushButton *back = keyboard->key("back");
    const QPoint at = back->rect().center();
    // A short press is a tap on the product code.
    QTest::mousePress(back, Qt::LeftButton, {}, at);
    ui.clock.advance(499);
    QTest::mouseRelease(back, Qt::LeftButton, {}, at);
    QCOMPARE(LocalCmd::prodController().text(), QStringLiteral("1"));
    QCOMPARE(LocalCmd::cmdController().text(), QStringLiteral("45"));
    // Held 500 ms: the comanda field empties, and no tap follows on release.
    QTest::mousePress(back, Qt::LeftButton, {}, at);
    ui.clock.advance(500);
    QCOMPARE(LocalCmd::cmdController().text(), QString());
    QTest::mouseRelease(back, Qt::LeftButton, {}, at);
    QCOMPARE(LocalCmd::prodController().text(), QStringLiteral("1"));
}

// The header names and shows what the keys type into, and follows the target by itself as the
// order moves it: nobody tells the keypad.
void TestKeypad::headerFollowsTheTarget()
{
    // The title and the read-only entry field follow OrderState. The comanda target shows
    // "Comanda:" with its text, and the product target shows "Código:" with a yellow-tinted style.
    // The add-product step turns the style white, and closing it brings the yellow back. Going
    // back to the start shows the comanda "7" again, kept unchanged.
    ShellWindow ui;
    auto *keyboard = new Keyboard(ui.base);
    auto *title = keyboard->findChild<QLabel *>(QStringLiteral("keyboardTitle"));
    QVERIFY(title);
    keyboard->tap("7");
    QCOMPARE(title->text(), QStringLiteral("Comanda:"));
    QCOMPARE(keyboard->entryField()->text(), QStringLiteral("7"));
    QVERIFY(keyboard->entryField()->isReadOnly());
    typeEntry(OrderState::Entry::Product, QStringLiteral("21"));
    OrderState::current().productCodesAgain();
    QCOMPARE(title->text(), QStringLiteral("Código:"));
    QCOMPARE(keyboard->entryField()->text(), QStringLiteral("21"));
    QVERIFY(keyboard->entryField()->styleSheet().contains("rgba(255, 235, 59"));
    OrderState::current().addProdOnTop();
    QVERIFY(keyboard->entryField()->styleSheet().contains("background: white"));
    OrderState::current().addProdClosed();
    QVERIFY(keyboard->entryField()->styleSheet().contains("rgba(255, 235, 59"));
    OrderState::current().inicio();
    QCOMPARE(title->text(), QStringLiteral("Comanda:"));
    QCOMPARE(keyboard->entryField()->text(), QStringLiteral("7"));
}

// QTEST_MAIN supplies main(). The class is declared with Q_OBJECT inside this .cpp, which is why
// the generated .moc file is included after it.
QTEST_MAIN(TestKeypad)
#include "tst_keypad.moc"
