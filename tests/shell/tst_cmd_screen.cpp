// The consumed-items screen against the store simulator and the device-services stand-in over
// the real codec: items and totals, the service-fee toggle, the receipt on each printer kind, the
// printer choice, and the fee and the receipts finishing after the screen has gone. Screens run
// offscreen with the manual clock.

#include "shell_test_support.h"
#include "isolated_store.h"
#include "../support/order_state_support.h"

#include "BaseConfigs/host_config.h"
#include "BaseConfigs/local_cmd.h"
#include "Screens/cmd_items.h"
#include "Screens/cmd_screen.h"
#include "Screens/printer_dialogs.h"
#include "cmd_seed.h"
#include "core/services/pos_printer_channel.h"
#include "held_connections.h"
#include "core/services/printer_prefs.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/preferences.h"
#include "platform/sunmi_printer/sunmi_printer.h"
#include "platform/ui/message_bar_host.h"
#include "storesimfixture.h"
#include "utils/imp_text_formatter.h"

#include <engine/inprocessmessenger.h>
#include <engine/methodchannel.h>
#include <pos_printer_standin.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

using cmd_seed::comanda;
using cmd_seed::item;

// The demo store and three comandas of the screen's own cases: 50 without fee (10.00 and 5.50),
// 51 with fee lines 1.00 and 0.55 and a total written with a comma, 52 with no items, 53 with a
// fee below a cent.
QString writeSeed()
{
    // Writes the seed before the simulator exists: the constructor passes the returned path after
    // --seed, and m_sim is built from it. Comanda 51's third line carries "4,00" with a comma, and
    // comanda 52 has an empty item list.
    return cmd_seed::write(
        cmd_seed::dir(),
        {comanda("7050", "50",
                 {item("7050", "50", "7", "COXINHA DE FRANGO COM CATUPIRY E BACON", "UN", "5.00", "2", "10.00", "", 1),
                  item("7050", "50", "101", "PÃO FRANCÊS", "KG", "13.75", "0.4", "5.50", "", 2)}),
         comanda("7051", "51",
                 {item("7051", "51", "7", "COXINHA", "UN", "5.00", "2", "10.00", "1.00", 1),
                  item("7051", "51", "8", "PASTEL", "UN", "5.50", "1", "5.50", "0.55", 2),
                  item("7051", "51", "9", "SUCO", "UN", "4.00", "1", "4,00", "", 3)}),
         comanda("7052", "52", {}),
         comanda("7053", "53", {item("7053", "53", "7", "COXINHA", "UN", "5.00", "2", "10.00", "0.004", 1)})});
}

QString readFile(const QString &path)
{
    // Reads the whole file as UTF-8 and compares it whole; the receipt tests match it against
    // formatter output character for character.
    QFile file(path);
    // A file that cannot be opened yields "<missing>" rather than an empty string, so a QCOMPARE
    // against expected receipt text fails and shows why.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

// The printer choice on top, whether the route holds it or a frame around it.
PrinterSelectDialog *choiceDialogIn(QWidget *top)
{
    // The choice dialog may itself be the route's page.
    if (auto *dialog = qobject_cast<PrinterSelectDialog *>(top))
        return dialog;
    // Otherwise it is searched among the page's descendants; a null top gives null, and the
    // callers QVERIFY the result before using it.
    return top ? top->findChild<PrinterSelectDialog *>() : nullptr;
}

} // namespace

class TestCmdScreen : public QObject
{
    Q_OBJECT

public:
    // Only the seed is written here; the simulator is started once in initTestCase and emptied
    // back to the seed in each init.
    TestCmdScreen()
        : m_sim({QStringLiteral("--seed"), writeSeed()})
    {
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void itemsAndTotals_data();
    void itemsAndTotals();
    void smallScreen();
    void feeToggle();
    void feeToggleFailure();
    void aFeeBelowACentIsOn();
    void emptyComanda();
    void printSendsTheItemsShown_data();
    void printSendsTheItemsShown();
    void printErrors_data();
    void printErrors();
    void printFailureAfterClose();
    void d2FailureOnlyReachesTheLog();
    void receiptOutlivesAToggle();
    void d2ReceiptOutlivesTheScreen();
    void effectsOutliveTheScreen_data();
    void effectsOutliveTheScreen();
    void printerChoice();
    void printerChoiceCancel();
    void printerChoiceSaveUsb();
    void noPrinter_data();
    void noPrinter();
    void noDeviceServicesOpensNothing();

private:
    Cmd_Screen *open(ShellWindow &shell, qint64 numero, size_t expected);
    QWidget *topContent(ShellWindow &shell) const;
    PrinterSelectDialog *choiceDialog(ShellWindow &shell) const { return choiceDialogIn(topContent(shell)); }
    void writeScript(const QByteArray &script);
    QStringList spoolFiles() const;
    int writesTo(const QString &function);
    void shot(QWidget *window, const QString &name);

    QTemporaryDir m_support;
    StoreSimFixture m_sim;
    FreshOrder m_order;
    std::unique_ptr<QTemporaryDir> m_spool;
    std::unique_ptr<engine::InProcessMessenger> m_messenger;
    std::shared_ptr<pos_printer::StandIn> m_standIn;
    std::shared_ptr<engine::MethodChannel> m_appChannel;
};

void TestCmdScreen::initTestCase()
{
    // The spool variable stays unset by default; only d2ReceiptOutlivesTheScreen sets it, and only
    // there is a D2 receipt expected in the spool.
    qunsetenv(pos_printer::kSpoolVariable);
    // m_support is declared before m_sim, so it exists when both are handed to startIsolated.
    QVERIFY(testsupport::startIsolated(m_support, m_sim));
}

void TestCmdScreen::init()
{
    // Every request in this run goes to the simulator; the bank "T" reappears in the read path
    // used by effectsOutliveTheScreen.
    HostConfig::hostname = m_sim.address();
    HostConfig::banco = QStringLiteral("T");
    // The fee option is off unless a test turns it on; with it off, the fee button is hidden and
    // the totals line shows only TOTAL.
    HostConfig::usaTaxaServico = false;
    // Clears what earlier tests wrote (fee flags, faults) and the request log, so writesTo counts
    // only the current test's calls.
    QVERIFY(m_sim.reset());
    m_order.renew();
    // The stored preference is removed while _current is set directly, so printerChoiceCancel can
    // check that nothing was stored.
    platform::Preferences::instance().remove(PrinterPrefs::key);
    // D2 is the printer in use, which is why the print button's tooltip reads "Interna (D2)" in
    // itemsAndTotals.
    PrinterPrefs::_current = TipoImpressora::internaD2;
    // A fresh spool for each test: spoolFiles starts empty and receipt numbering starts again at
    // 0001.
    m_spool = std::make_unique<QTemporaryDir>();
    m_messenger = std::make_unique<engine::InProcessMessenger>();
    m_standIn = pos_printer::StandIn::install(m_messenger->hostEnd(), m_spool->path());
    m_appChannel = std::make_shared<engine::MethodChannel>(m_messenger->appEnd(), PosPrinterChannel::kName);
    PosPrinterChannel::install(std::make_shared<PosPrinterChannel>(m_appChannel));
}

void TestCmdScreen::cleanup()
{
    qunsetenv(pos_printer::kSpoolVariable);
    // The global channel is uninstalled before the objects behind it are destroyed, so no
    // installed channel points at a destroyed messenger.
    PosPrinterChannel::install(nullptr);
    m_standIn.reset();
    m_appChannel.reset();
    m_messenger.reset();
    // The spool goes last, removing its receipts and script with it.
    m_spool.reset();
}

Cmd_Screen *TestCmdScreen::open(ShellWindow &shell, qint64 numero, size_t expected)
{
    // Sets the current order to comanda numero at table 4, with expected as its item count; the
    // header checked in itemsAndTotals shows both values.
    OrderState::current().openComanda(numero, 4, qint64(expected), QString());
    auto *screen = new Cmd_Screen;
    // Pushed on top of the shell's first route, so depth 2 means the screen is on top and depth 3
    // means a dialog above it, as the tests read it.
    shell.navigator->push({QStringLiteral("Cmd_Screen"), screen, platform::ui::RouteKind::Page, false});
    shell.settle();
    if (expected > 0) {
        // A timeout only warns, so the caller's next comparison reports the real mismatch instead
        // of failing here.
        if (!QTest::qWaitFor([&] { return screen->itens().size() == expected; }, 5000))
            qWarning("the items of comanda %lld did not arrive", numero);
    } else {
        // An empty answer changes nothing to wait on: let the request come back.
        QTest::qWait(150);
    }
    // Returned as a raw pointer owned by the route; effectsOutliveTheScreen wraps it in a QPointer
    // because popping the route destroys it.
    return screen;
}

QWidget *TestCmdScreen::topContent(ShellWindow &shell) const
{
    // Null when the navigator has no route, so the result is null too.
    const platform::ui::Route *top = shell.navigator->topRoute();
    return top ? top->page : nullptr;
}

void TestCmdScreen::writeScript(const QByteArray &script)
{
    QFile file(QDir(m_spool->path()).filePath(QStringLiteral("pos_printer.json")));
    // Truncate makes each call replace the whole script. A failing QVERIFY here returns only from
    // this helper; the test is still marked failed.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(script);
}

QStringList TestCmdScreen::spoolFiles() const
{
    // Sorted by name, so a single receipt compares equal to a one-entry list regardless of write
    // timing.
    return QDir(m_spool->path()).entryList({QStringLiteral("recibo-*")}, QDir::Files, QDir::Name);
}

int TestCmdScreen::writesTo(const QString &function)
{
    int n = 0;
    // Counts every request since the last reset whose path contains the function name, so tests
    // take a baseline count before acting.
    for (const auto &entry : m_sim.requests())
        if (QString::fromStdString(entry["path"].get<std::string>()).contains(function))
            ++n;
    return n;
}

void TestCmdScreen::shot(QWidget *window, const QString &name)
{
    // Routes closed just now are deleted later: let them go before the picture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDir().mkpath(QStringLiteral(CMD_SCREENSHOT_DIR));
    // The picture is written as name.png in CMD_SCREENSHOT_DIR, and a failed save fails the test.
    QVERIFY(window->grab().save(QStringLiteral(CMD_SCREENSHOT_DIR "/") + name + QStringLiteral(".png")));
}

void TestCmdScreen::itemsAndTotals_data()
{
    QTest::addColumn<qint64>("numero");
    QTest::addColumn<bool>("usaTaxa");
    QTest::addColumn<QStringList>("row0");
    QTest::addColumn<QStringList>("row1");
    QTest::addColumn<QString>("totals");
    QTest::addColumn<bool>("lit");
    QTest::addColumn<QString>("screenshot");

    const QStringList coxinha{"COXINHA DE FRANGO COM CATUPIRY E BACON", "UN", "2", "R$5,00", "R$10,00", "3"};
    const QStringList pao{QString::fromUtf8("PÃO FRANCÊS"), "KG", "0.400", "R$13,75", "R$5,50", "3"};
    // Comanda 50 adds 10.00 and 5.50 to give 15,50. With the option off, only TOTAL is shown and
    // the fee button stays unlit.
    QTest::newRow("no fee, option off") << qint64(50) << false << coxinha << pao << "TOTAL: R$ 15,50" << false
                                        << "cmd-items-fee-off";
    // With the option on and no fee lines, the fee shows R$ 0,00 and the total still equals the
    // subtotal.
    QTest::newRow("no fee, option on") << qint64(50) << true << coxinha << pao
                                       << QString::fromUtf8("SUBTOTAL: R$ 15,50 | TAXA SERVIÇO: R$ 0,00 | TOTAL: R$ 15,50")
                                       << false << "";
    // The third line's total has a comma: it counts 0 and shows R$0,00; the fee counts in the
    // total whether or not the option is on.
    const QStringList coxinhaTaxa{"COXINHA", "UN", "2", "R$5,00", "R$10,00", "3"};
    const QStringList pastel{"PASTEL", "UN", "1", "R$5,50", "R$5,50", "3"};
    // Subtotal 10.00 + 5.50 + 0 (the comma total) = 15.50; fee 1.00 + 0.55 = 1.55; total 15.50 +
    // 1.55 = 17.05. The button is lit because the items carry a fee.
    QTest::newRow("fee lines, option on") << qint64(51) << true << coxinhaTaxa << pastel
                                          << QString::fromUtf8("SUBTOTAL: R$ 15,50 | TAXA SERVIÇO: R$ 1,55 | TOTAL: R$ 17,05")
                                          << true << "cmd-items-fee-on";
    // Even with the option off, comanda 51's fee lines still count toward the total and still
    // light the fee state.
    QTest::newRow("fee lines, option off") << qint64(51) << false << coxinhaTaxa << pastel << "TOTAL: R$ 17,05" << true << "";
}

void TestCmdScreen::itemsAndTotals()
{
    QFETCH(qint64, numero);
    QFETCH(bool, usaTaxa);
    QFETCH(QStringList, row0);
    QFETCH(QStringList, row1);
    QFETCH(QString, totals);
    QFETCH(bool, lit);
    QFETCH(QString, screenshot);
    HostConfig::usaTaxaServico = usaTaxa;

    ShellWindow shell;
    // Only comandas 50 (two items) and 51 (three items) appear in the data rows.
    const size_t count = numero == 51 ? 3 : 2;
    Cmd_Screen *screen = open(shell, numero, count);
    QCOMPARE(screen->headerText(), QStringLiteral(" ITENS  %1| COMANDA %2| MESA  4").arg(count).arg(numero));
    auto *model = qobject_cast<CmdItemsModel *>(screen->view()->model());
    QVERIFY(model);
    for (int row = 0; row < 2; ++row) {
        const QStringList &expected = row == 0 ? row0 : row1;
        QStringList got;
        // Reads the text of every column from Descricao up to, but not including, Acao, matching
        // the six entries of each expected row.
        for (int c = cmd_items::Descricao; c < cmd_items::Acao; ++c)
            got << model->text(row, cmd_items::Column(c));
        QCOMPARE(got, expected);
    }
    // The third line's "4,00" total does not parse as a number and is shown as R$0,00.
    if (numero == 51)
        QCOMPARE(model->text(2, cmd_items::PrecoTotal), QStringLiteral("R$0,00"));
    QCOMPARE(screen->totalsText(), totals);
    // isVisibleTo checks the button against the screen, so it does not depend on the offscreen
    // window being shown.
    QCOMPARE(screen->taxaButton()->isVisibleTo(screen), usaTaxa);
    QCOMPARE(screen->taxaLit(), lit);
    // The tooltip names the printer kind that init set as current.
    QCOMPARE(screen->printButton()->toolTip(), QStringLiteral("Imprimir (Interna (D2))"));
    QCOMPARE(screen->chooseButton()->toolTip(), QStringLiteral("Selecionar impressora"));
    if (!screenshot.isEmpty())
        shot(shell.window.get(), screenshot);
}

void TestCmdScreen::smallScreen()
{
    HostConfig::usaTaxaServico = true;
    // 800x480 is the smallest window tested; the checks below keep the list inside it.
    ShellWindow shell(QSize(800, 480));
    Cmd_Screen *screen = open(shell, 51, 3);
    QCOMPARE(screen->totalsText(), QString::fromUtf8("SUBTOTAL: R$ 15,50 | TAXA SERVIÇO: R$ 1,55 | TOTAL: R$ 17,05"));
    // The totals line and the buttons stay inside the panel.
    QVERIFY(screen->printButton()->isVisibleTo(screen));
    // The view's rectangle, mapped into screen coordinates, must fit entirely inside the screen,
    // or the totals and buttons would be pushed out.
    const QRect viewArea(screen->view()->mapTo(screen, QPoint(0, 0)), screen->view()->size());
    QVERIFY(screen->rect().contains(viewArea));
    shot(shell.window.get(), QStringLiteral("cmd-items-800x480"));
}

void TestCmdScreen::feeToggle()
{
    HostConfig::usaTaxaServico = true;
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 12, 3);
    QVERIFY(!screen->taxaLit());
    // Baseline count of item reads; each successful toggle adds exactly one reload.
    const int loads = writesTo(QStringLiteral("func_MostrarComandasItens"));

    QTest::mouseClick(screen->taxaButton(), Qt::LeftButton);
    // The lit state changes only after the server answers and the list is read again.
    QTRY_VERIFY_WITH_TIMEOUT(screen->taxaLit(), 5000);
    // Comanda 12 from the demo store: 10% of 71.18 is 7.118, shown as 7,12, for a total of 78,30.
    QCOMPARE(screen->totalsText(), QString::fromUtf8("SUBTOTAL: R$ 71,18 | TAXA SERVIÇO: R$ 7,12 | TOTAL: R$ 78,30"));
    QCOMPARE(screen->itens().size(), size_t(3));
    // Exactly one reload for one toggle, and the item count is unchanged.
    QCOMPARE(writesTo(QStringLiteral("func_MostrarComandasItens")), loads + 1);

    QTest::mouseClick(screen->taxaButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->taxaLit(), 5000);
    QCOMPARE(screen->totalsText(), QString::fromUtf8("SUBTOTAL: R$ 71,18 | TAXA SERVIÇO: R$ 0,00 | TOTAL: R$ 71,18"));

    QStringList bodies;
    for (const auto &entry : m_sim.requests())
        if (QString::fromStdString(entry["path"].get<std::string>()).contains(QStringLiteral("func_AcrescimoComanda")))
            bodies << QString::fromStdString(entry["body"].get<std::string>());
    // One fee write per click: the first turns the fee on, the second turns it off.
    QCOMPARE(bodies.size(), 2);
    // The fee-on body carries the document from the store's data and a rate of "10"; the fee-off
    // body carries "0".
    QVERIFY2(bodies[0].contains(QStringLiteral("\"documento\":\"5001\"")) && bodies[0].contains(QStringLiteral("\"acrescimo\":\"10\"")),
             qPrintable(bodies[0]));
    QVERIFY2(bodies[1].contains(QStringLiteral("\"acrescimo\":\"0\"")), qPrintable(bodies[1]));
}

void TestCmdScreen::feeToggleFailure()
{
    HostConfig::usaTaxaServico = true;
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 12, 3);
    const QString before = screen->totalsText();
    const int loads = writesTo(QStringLiteral("func_MostrarComandasItens"));
    // The fee write answers 500 with an HTML body, so the failure passes through the HTTP layer
    // and the body is not decoded as JSON.
    StoreSimFault refusal;
    refusal.status = 500;
    refusal.body = QByteArrayLiteral("<html><body>Internal Server Error</body></html>");
    refusal.contentType = QByteArrayLiteral("text/html");
    QVERIFY(m_sim.setFault(QStringLiteral("func_AcrescimoComanda"), refusal));

    platform::ConsoleCapture console;
    QTest::mouseClick(screen->taxaButton(), Qt::LeftButton);
    // The only trace of the failure is the debug line on the console; the test waits for it before
    // checking that nothing else changed.
    QTRY_VERIFY_WITH_TIMEOUT(console.anyContains(QStringLiteral("[DEBUG TAXA] ERRO no addTaxa: ")), 5000);
    shell.settle();
    // Totals, lit state and item reads all stay as before, and no error dialog is pushed (depth
    // stays 2).
    QCOMPARE(screen->totalsText(), before);
    QVERIFY(!screen->taxaLit());
    QCOMPARE(writesTo(QStringLiteral("func_MostrarComandasItens")), loads);
    QCOMPARE(shell.navigator->depth(), 2);
}

void TestCmdScreen::aFeeBelowACentIsOn()
{
    // The fee is on by its number, not by its cents: the bell, the toggle and the receipt agree.
    HostConfig::usaTaxaServico = true;
    ShellWindow shell;
    // Comanda 53 has one fee of 0.004, which rounds to R$ 0,00 on screen but is still non-zero.
    Cmd_Screen *screen = open(shell, 53, 1);
    QCOMPARE(screen->totalsText(), QString::fromUtf8("SUBTOTAL: R$ 10,00 | TAXA SERVIÇO: R$ 0,00 | TOTAL: R$ 10,00"));
    // temTaxa follows whether the fee number is non-zero, not its rounded cents, so the formatter,
    // the button's "lit" property and taxaLit agree.
    QVERIFY(ImpTextFormatter::totais(screen->itens()).temTaxa);
    QVERIFY(screen->taxaLit());
    QCOMPARE(screen->taxaButton()->property("lit").toBool(), true);
    QTest::mouseClick(screen->taxaButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->taxaLit(), 5000);
    QStringList bodies;
    for (const auto &entry : m_sim.requests())
        if (QString::fromStdString(entry["path"].get<std::string>()).contains(QStringLiteral("func_AcrescimoComanda")))
            bodies << QString::fromStdString(entry["body"].get<std::string>());
    // Because the fee starts on, the single click writes it off ("0"), and no "10" write ever
    // happens.
    QCOMPARE(bodies.size(), 1);
    QVERIFY2(bodies[0].contains(QStringLiteral("\"acrescimo\":\"0\"")), qPrintable(bodies[0]));
}

void TestCmdScreen::emptyComanda()
{
    HostConfig::usaTaxaServico = true;
    // USB is chosen so that any print would show up as a spool file, making the empty spool below
    // meaningful.
    PrinterPrefs::_current = TipoImpressora::externaUSB;
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 52, 0);
    // An empty comanda yields zero rows and all-zero totals.
    QCOMPARE(screen->view()->model()->rowCount(), 0);
    QCOMPARE(screen->totalsText(), QString::fromUtf8("SUBTOTAL: R$ 0,00 | TAXA SERVIÇO: R$ 0,00 | TOTAL: R$ 0,00"));
    QTest::mouseClick(screen->taxaButton(), Qt::LeftButton);
    QTest::mouseClick(screen->printButton(), Qt::LeftButton);
    QTest::qWait(100);
    // Neither button does anything on an empty list: no fee write, no receipt, and no dialog.
    QCOMPARE(writesTo(QStringLiteral("func_AcrescimoComanda")), 0);
    QCOMPARE(spoolFiles(), QStringList());
    QCOMPARE(shell.navigator->depth(), 2);
}

void TestCmdScreen::printSendsTheItemsShown_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("file");
    QTest::newRow("USB") << int(TipoImpressora::externaUSB) << "recibo-0001-externaUSB.txt";
    QTest::newRow("M10") << int(TipoImpressora::internaM10) << "recibo-0001-internaM10.txt";
}

void TestCmdScreen::printSendsTheItemsShown()
{
    QFETCH(int, kind);
    QFETCH(QString, file);
    // Here the kind goes through save, not by setting _current directly; the button prints with
    // whatever kind was saved.
    PrinterPrefs::save(TipoImpressora(kind));
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 12, 3);
    // The items are copied before printing so that the receipt and the list afterward can be
    // compared with them.
    const RecordList<CmdProds> before = screen->itens();
    // Baseline request count, used to show that printing neither writes to nor reads from the
    // server.
    const size_t requests = m_sim.requests().size();

    QTest::mouseClick(screen->printButton(), Qt::LeftButton);
    // The spool name is recibo-, a four-digit sequence number, and the printer kind; the first
    // receipt in a fresh spool is 0001.
    QTRY_COMPARE_WITH_TIMEOUT(spoolFiles(), QStringList{file}, 5000);
    QString expected;
    if (TipoImpressora(kind) == TipoImpressora::externaUSB) {
        expected = ImpTextFormatter::formatComanda(before, HostConfig::usaTaxaServico);
    } else {
        for (const engine::Value &line : ImpTextFormatter::buildComandaLines(before, HostConfig::usaTaxaServico))
            expected += line.toMap().value(QStringLiteral("texto")).toString() + QLatin1Char('\n');
    }
    QCOMPARE(readFile(QDir(m_spool->path()).filePath(file)), expected);
    // The print wrote nothing to the server, read nothing again, and left the items as they were.
    shell.settle();
    // The settle lets any late request show up before the count is compared.
    QCOMPARE(m_sim.requests().size(), requests);
    QCOMPARE(screen->itens(), before);
    QCOMPARE(shell.navigator->depth(), 2);
}

void TestCmdScreen::printErrors_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");

    const QString usb = QString::fromUtf8("Erro na impressão (USB Externa)");
    const QString m10 = QString::fromUtf8("Erro na impressão (M10 Interna)");
    QTest::newRow("USB paper out") << int(TipoImpressora::externaUSB)
                                   << QByteArray(R"({"errors":{"imprimirViaICOD":{"code":"papel","message":"Sem papel"}}})") << usb
                                   << "Sem papel";
    QTest::newRow("USB without message") << int(TipoImpressora::externaUSB)
                                         << QByteArray(R"({"errors":{"imprimirViaICOD":{"code":"offline"}}})") << usb
                                         << "Erro na impressao externa.";
    QTest::newRow("M10 without message") << int(TipoImpressora::internaM10)
                                         << QByteArray(R"({"errors":{"imprimirComandaInterna":{"code":"offline"}}})") << m10
                                         << "Erro na impressao interna.";
    QTest::newRow("M10 not implemented") << int(TipoImpressora::internaM10)
                                         << QByteArray(R"({"notImplemented":["imprimirComandaInterna"]})") << m10
                                         << QString::fromUtf8("Plugin não encontrado.");
}

void TestCmdScreen::printErrors()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, script);
    QFETCH(QString, title);
    QFETCH(QString, message);
    PrinterPrefs::_current = TipoImpressora(kind);
    // An "errors" entry makes the named call fail with that code and optional message;
    // "notImplemented" makes it answer as missing.
    writeScript(script);
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 12, 3);
    const RecordList<CmdProds> before = screen->itens();
    QTest::mouseClick(screen->printButton(), Qt::LeftButton);
    // The error dialog is pushed on the navigator above the screen, so depth 3 is the sign it
    // opened.
    QTRY_COMPARE_WITH_TIMEOUT(shell.navigator->depth(), 3, 5000);
    QWidget *dialog = topContent(shell);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(), title);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("dialogText"))->text(), message);
    QCOMPARE(spoolFiles(), QStringList());
    QCOMPARE(screen->itens(), before);
}

void TestCmdScreen::printFailureAfterClose()
{
    PrinterPrefs::_current = TipoImpressora::externaUSB;
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 12, 3);
    m_standIn->setHolding(true);
    QTest::mouseClick(screen->printButton(), Qt::LeftButton);
    QTRY_COMPARE(m_standIn->heldCount(), 1);
    // The screen is popped while its print is still outstanding.
    shell.navigator->pop();
    shell.settle();
    QCOMPARE(shell.navigator->depth(), 1);
    // The paper-out script is written after the call is held and before it is released, while the
    // screen is already gone.
    writeScript(R"({"errors":{"imprimirViaICOD":{"code":"papel","message":"Sem papel"}}})");
    m_standIn->releaseHeld();
    QTest::qWait(100);
    // A print failure that returns after the screen closes pushes no dialog, so depth stays at the
    // shell's first route.
    QCOMPARE(shell.navigator->depth(), 1);
}

namespace {

// A Sunmi printer that takes each operation a moment later, as the service does (on the test's
// clock), and runs out of paper at the operation numbered `failAt` (from 1).
class PaperOutPrinter : public platform::SunmiPrinter
{
public:
    // The 1-based number of the operation that throws; 0 never matches, because taken + 1 is
    // always at least 1.
    int failAt = 0;
    // Counts only completed operations, so a failure at operation 6 leaves it at 5.
    int taken = 0;

    QCoro::Task<> initPrinter() override { return op(); }
    QCoro::Task<> enterPrinterBuffer(bool) override { return op(); }
    QCoro::Task<> setFontSize(int) override { return op(); }
    QCoro::Task<> setAlignment(Alignment) override { return op(); }
    QCoro::Task<> printText(QString) override { return op(); }
    QCoro::Task<> lineWrap(int) override { return op(); }
    QCoro::Task<> exitPrinterBuffer(bool) override { return op(); }

private:
    QCoro::Task<> op()
    {
        // Each operation resumes only after the platform clock runs, so none completes inside the
        // click itself.
        co_await platform::delay(0);
        // With failAt 6, operations 1 to 5 each increment taken, and the sixth throws before
        // incrementing.
        if (taken + 1 == failAt)
            throw platform::AppError(QStringLiteral("Sem papel na impressora interna"));
        ++taken;
    }
};

} // namespace

void TestCmdScreen::d2FailureOnlyReachesTheLog()
{
    // The receipt fails halfway, after the screen has gone back to its loop: the failure goes to
    // the log with its message, and the screen shows nothing of it.
    auto printer = std::make_shared<PaperOutPrinter>();
    // The sixth operation is partway through the receipt, after the printer has been set up and
    // some text sent.
    printer->failAt = 6;
    platform::SunmiPrinter::setInstance(printer);
    // The scope guard clears the printer singleton on any exit, including an early return from a
    // failed QVERIFY.
    const auto restore = qScopeGuard([] { platform::SunmiPrinter::setInstance(nullptr); });
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 12, 3);
    const RecordList<CmdProds> before = screen->itens();
    const size_t requests = m_sim.requests().size();
    platform::ConsoleCapture console;
    QTest::mouseClick(screen->printButton(), Qt::LeftButton);
    // Zero right after the click proves the receipt runs later, on the clock, not inside the click
    // handler.
    QCOMPARE(printer->taken, 0);
    const QString failure = QStringLiteral("[async] Erro não tratado: Exception: Sem papel na impressora interna");
    // Advances the manual clock 1 ms at a time, at most 100 steps, until the unhandled-error line
    // shows up in the log.
    for (int step = 0; step < 100 && !console.anyContains(failure); ++step) {
        shell.clock.advance(1);
        shell.settle();
    }
    QVERIFY(console.anyContains(failure));
    // A further 100 ms shows nothing more runs after the failure.
    shell.clock.advance(100);
    shell.settle();
    QCOMPARE(printer->taken, 5); // nothing after the failing step
    QCOMPARE(shell.navigator->depth(), 2);
    auto *bar = shell.window->findChild<platform::ui::MessageBarHost *>();
    // The message bar may not exist at all; if it does, it shows nothing.
    QVERIFY(!bar || bar->currentText().isEmpty());
    QCOMPARE(m_sim.requests().size(), requests);
    QCOMPARE(screen->itens(), before);
}

void TestCmdScreen::receiptOutlivesAToggle()
{
    HostConfig::usaTaxaServico = true;
    PrinterPrefs::_current = TipoImpressora::externaUSB;
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 12, 3);
    const RecordList<CmdProds> before = screen->itens();
    m_standIn->setHolding(true);
    QTest::mouseClick(screen->printButton(), Qt::LeftButton);
    QTRY_COMPARE(m_standIn->heldCount(), 1);
    // The toggle reloads the list while the print is pending.
    QTest::mouseClick(screen->taxaButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(screen->taxaLit(), 5000);
    m_standIn->releaseHeld();
    QTRY_COMPARE_WITH_TIMEOUT(spoolFiles(), QStringList{QStringLiteral("recibo-0001-externaUSB.txt")}, 5000);
    // The receipt matches the items as they were at the click, not the list reloaded with the fee
    // on.
    QCOMPARE(readFile(QDir(m_spool->path()).filePath(QStringLiteral("recibo-0001-externaUSB.txt"))),
             ImpTextFormatter::formatComanda(before, HostConfig::usaTaxaServico));
}

void TestCmdScreen::d2ReceiptOutlivesTheScreen()
{
    // With the spool variable set, the D2 receipt is written to the spool too, so it can be
    // checked here.
    qputenv(pos_printer::kSpoolVariable, m_spool->path().toUtf8());
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 12, 3);
    QTest::mouseClick(screen->printButton(), Qt::LeftButton);
    shell.navigator->pop();
    shell.settle();
    // Runs the deferred deletion of the popped screen, so the print must finish without the
    // screen.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_COMPARE_WITH_TIMEOUT(spoolFiles(), QStringList{QStringLiteral("recibo-0001-internaD2.txt")}, 5000);
    // Cleared once the receipt exists, so no later D2 print in this test run writes to the spool.
    qunsetenv(pos_printer::kSpoolVariable);
    const QString receipt = readFile(QDir(m_spool->path()).filePath(QStringLiteral("recibo-0001-internaD2.txt")));
    // Only fragments are checked: the comanda header and three item-line prefixes from the demo
    // store's comanda 12.
    QVERIFY2(receipt.contains(QStringLiteral("COMANDA: 12")) && receipt.contains(QStringLiteral("00101-"))
                 && receipt.contains(QStringLiteral("00149-")) && receipt.contains(QStringLiteral("00187-")),
             qPrintable(receipt));
}

void TestCmdScreen::effectsOutliveTheScreen_data()
{
    QTest::addColumn<QString>("effect"); // fee, receipt
    QTest::addColumn<int>("kind");        // the receipt's printer
    QTest::addColumn<bool>("queued");     // the fee waits for a connection meanwhile
    // The fee rows ignore the kind column. In the first, the write reaches the server and answers
    // late; in the second, it is still waiting for a connection when the screen goes.
    QTest::newRow("fee, late answer") << "fee" << 0 << false;
    QTest::newRow("fee, waiting for a connection") << "fee" << 0 << true;
    QTest::newRow("receipt, USB") << "receipt" << int(TipoImpressora::externaUSB) << false;
    QTest::newRow("receipt, M10") << "receipt" << int(TipoImpressora::internaM10) << false;
}

void TestCmdScreen::effectsOutliveTheScreen()
{
    // The screen goes (back) while the write or the print is under way: it is done, once; only the
    // screen's part of the answer (the list read again, a failure's dialog) goes with it.
    QFETCH(QString, effect);
    QFETCH(int, kind);
    QFETCH(bool, queued);
    HostConfig::usaTaxaServico = true;
    PrinterPrefs::_current = TipoImpressora(kind);
    // held can keep the simulator's connections busy, so a new request waits in the HTTP client's
    // queue.
    HeldConnections held(m_sim);
    ShellWindow shell;
    // QPointer becomes null when the popped screen is deleted, which the check after the pop
    // relies on.
    QPointer<Cmd_Screen> screen = open(shell, 12, 3);
    const RecordList<CmdProds> before = screen->itens();
    const int loads = writesTo(QStringLiteral("func_MostrarComandasItens"));
    if (effect == u"fee") {
        StoreSimFault slow;
        slow.delayMs = 600;
        QVERIFY(m_sim.setFault(QStringLiteral("func_AcrescimoComanda"), slow));
        // Holding comes before the click, so the fee request is queued instead of sent.
        if (queued)
            QVERIFY(held.hold());
        QTest::mouseClick(screen->taxaButton(), Qt::LeftButton);
        // In the queued case, one request is waiting; otherwise, the write has already reached the
        // simulator.
        if (queued)
            QTRY_COMPARE(platform::HttpClient::instance().waiting(), 1);
        else
            QTRY_COMPARE_WITH_TIMEOUT(writesTo(QStringLiteral("func_AcrescimoComanda")), 1, 5000);
    } else {
        m_standIn->setHolding(true);
        QTest::mouseClick(screen->printButton(), Qt::LeftButton);
        QTRY_COMPARE(m_standIn->heldCount(), 1);
    }
    shell.navigator->pop();
    shell.settle();
    // Deferred deletion runs here, so the screen is destroyed before either held effect is
    // released.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Proves the screen is gone before any answer arrives.
    QVERIFY(!screen);
    held.release();
    m_standIn->releaseHeld();

    if (effect == u"fee") {
        QTRY_COMPARE_WITH_TIMEOUT(writesTo(QStringLiteral("func_AcrescimoComanda")), 1, 5000);
        // Waits until no request is in flight, then a little longer, so a stray retry or reload
        // would be counted.
        QTRY_COMPARE_WITH_TIMEOUT(platform::HttpClient::instance().inFlight(), 0, 5000);
        // After the answer, the write count is still one, and there is no reload because the
        // screen that would read again is gone.
        QTest::qWait(50);
        // Answered, once; the screen's reload went with the screen.
        QCOMPARE(writesTo(QStringLiteral("func_AcrescimoComanda")), 1);
        QCOMPARE(writesTo(QStringLiteral("func_MostrarComandasItens")), loads);
        // The fee is on the server's lines.
        const storesim::Json rows = storesim::Json::parse(
            m_sim.get(QStringLiteral("/datasnap/rest/tvesmar/func_MostrarComandasItens/T/12")).body.toStdString(), nullptr, false);
        QVERIFY(rows.is_array() && rows.size() == 3);
        for (const auto &row : rows)
            QVERIFY2(!row.value("ACRESCIMO", std::string()).empty(), row.dump().c_str());
    } else {
        // Only the USB receipt's text is compared, because it matches formatComanda exactly; the
        // M10 case only checks that the file exists.
        const QString file = kind == int(TipoImpressora::externaUSB) ? QStringLiteral("recibo-0001-externaUSB.txt")
                                                                    : QStringLiteral("recibo-0001-internaM10.txt");
        QTRY_COMPARE_WITH_TIMEOUT(spoolFiles(), QStringList{file}, 5000);
        if (kind == int(TipoImpressora::externaUSB))
            QCOMPARE(readFile(QDir(m_spool->path()).filePath(file)), ImpTextFormatter::formatComanda(before, HostConfig::usaTaxaServico));
    }
    shell.settle();
    QCOMPARE(shell.navigator->depth(), 1);
}

void TestCmdScreen::printerChoice()
{
    // The listing has one M10, two USB entries with labels A and B, and an unknown type "x"; with
    // no D2 listed, there is no D2 card.
    writeScript(R"({"printers":[{"type":"internaM10"},{"type":"externaUSB","label":"A"},{"type":"externaUSB","label":"B"},{"type":"x"}]})");
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 12, 3);
    QTest::mouseClick(screen->chooseButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(shell.navigator->depth(), 3, 5000);
    auto *dialog = choiceDialog(shell);
    QVERIFY(dialog);
    QStringList captions;
    for (QLabel *label : dialog->findChildren<QLabel *>(QStringLiteral("sectionCaption")))
        captions << label->text();
    QCOMPARE(captions, (QStringList{"IMPRESSORAS INTERNAS", "IMPRESSORAS EXTERNAS"}));
    // Two cards: the two USB entries share one card, and the unknown type gets none.
    QCOMPARE(dialog->findChildren<PrinterCard *>().size(), 2);
    // With the stored D2 not listed, the first listed kind, M10, starts selected.
    QVERIFY(!dialog->card(TipoImpressora::internaD2));
    // The stored D2 is not present: the M10 starts selected.
    QCOMPARE(dialog->selected(), TipoImpressora::internaM10);
    QVERIFY(dialog->card(TipoImpressora::internaM10)->badgeShown());
    QCOMPARE(dialog->card(TipoImpressora::internaM10)->emphasis(), 1.0);
    shot(shell.window.get(), QStringLiteral("printer-choice"));

    // A tap moves the selection over 180 ms of the application clock.
    QTest::mouseClick(dialog->card(TipoImpressora::externaUSB), Qt::LeftButton);
    // Selection moves right away on the tap, while the emphasis is still animating.
    QCOMPARE(dialog->selected(), TipoImpressora::externaUSB);
    QVERIFY(dialog->card(TipoImpressora::externaUSB)->badgeShown());
    QVERIFY(!dialog->card(TipoImpressora::internaM10)->badgeShown());
    QVERIFY(dialog->card(TipoImpressora::externaUSB)->emphasis() < 0.2);
    // 96 ms is just over half of the 180 ms transition, so the emphasis is expected mid-range.
    shell.clock.advance(96);
    // Measured between the two clock steps to check that the animation runs on the application
    // clock.
    const double half = dialog->card(TipoImpressora::externaUSB)->emphasis();
    QVERIFY2(half > 0.4 && half < 0.7, qPrintable(QString::number(half)));
    shell.clock.advance(96);
    // After 192 ms in total, the animation has ended: the new card is fully emphasised and the old
    // one not at all.
    QCOMPARE(dialog->card(TipoImpressora::externaUSB)->emphasis(), 1.0);
    QCOMPARE(dialog->card(TipoImpressora::internaM10)->emphasis(), 0.0);
    shot(shell.window.get(), QStringLiteral("printer-choice-usb"));
}

void TestCmdScreen::printerChoiceCancel()
{
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 12, 3);
    QTest::mouseClick(screen->chooseButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(shell.navigator->depth(), 3, 5000);
    auto *dialog = choiceDialog(shell);
    QVERIFY(dialog);
    // The stored kind is present: its card starts selected.
    QCOMPARE(dialog->selected(), TipoImpressora::internaD2);
    QVERIFY(dialog->card(TipoImpressora::internaD2)->badgeShown());
    QTest::mouseClick(dialog->card(TipoImpressora::externaUSB), Qt::LeftButton);
    // Picking USB and then cancelling must leave both the in-memory kind and the stored preference
    // as they were.
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QTRY_COMPARE(shell.navigator->depth(), 2);
    shell.settle();
    QCOMPARE(PrinterPrefs::_current, TipoImpressora::internaD2);
    QCOMPARE(screen->printButton()->toolTip(), QStringLiteral("Imprimir (Interna (D2))"));
    // Cancelling stores nothing: the key that init removed is still absent.
    QVERIFY(!platform::Preferences::instance().getString(PrinterPrefs::key));
}

void TestCmdScreen::printerChoiceSaveUsb()
{
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 12, 3);
    QTest::mouseClick(screen->chooseButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(shell.navigator->depth(), 3, 5000);
    auto *dialog = choiceDialog(shell);
    QVERIFY(dialog);
    QTest::mouseClick(dialog->card(TipoImpressora::externaUSB), Qt::LeftButton);
    // The kind is stored, and the print button follows it, before the dialog closes: by the end of
    // the tap that closes it.
    int depthThen = 0;
    // These are captured inside the save button's own clicked signal, after the dialog's
    // earlier-connected handlers, because Qt calls slots in the order they were connected.
    std::optional<QString> storedThen;
    QString tooltipThen;
    connect(dialog->saveButton(), &QPushButton::clicked, [&] {
        depthThen = shell.navigator->depth();
        storedThen = platform::Preferences::instance().getString(PrinterPrefs::key);
        tooltipThen = screen->printButton()->toolTip();
    });
    // The click runs the whole save synchronously; the values captured above reflect its state at
    // that moment.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // By the end of the tap, the dialog's route is already popped, the key stored and the tooltip
    // updated.
    QCOMPARE(depthThen, 2);
    QCOMPARE(storedThen.value_or(QString()), QStringLiteral("externaUSB"));
    QCOMPARE(tooltipThen, QStringLiteral("Imprimir (Massung Printer)"));
    QTRY_COMPARE(shell.navigator->depth(), 2);
    QTRY_COMPARE(screen->printButton()->toolTip(), QStringLiteral("Imprimir (Massung Printer)"));
    QCOMPARE(PrinterPrefs::_current, TipoImpressora::externaUSB);
    QCOMPARE(platform::Preferences::instance().getString(PrinterPrefs::key).value_or(QString()), QStringLiteral("externaUSB"));
    platform::ui::MessageBarHost *bar = nullptr;
    QTRY_VERIFY((bar = shell.window->findChild<platform::ui::MessageBarHost *>()));
    QTRY_COMPARE(bar->currentText(), QString::fromUtf8("Impressora padrão: Massung Printer"));
    shell.settle();
    shot(shell.window.get(), QStringLiteral("printer-saved"));
    // The confirmation stays at 2900 ms and is gone at 3100 ms on the manual clock.
    shell.clock.advance(2900);
    QCOMPARE(bar->currentText(), QString::fromUtf8("Impressora padrão: Massung Printer"));
    shell.clock.advance(200);
    shell.settle();
    QCOMPARE(bar->currentText(), QString());

    // The next print is the 48-column text on the USB printer.
    QTest::mouseClick(screen->printButton(), Qt::LeftButton);
    // The first receipt after saving goes to the USB printer, as its spool name shows.
    QTRY_COMPARE_WITH_TIMEOUT(spoolFiles(), QStringList{QStringLiteral("recibo-0001-externaUSB.txt")}, 5000);
    QCOMPARE(readFile(QDir(m_spool->path()).filePath(QStringLiteral("recibo-0001-externaUSB.txt"))),
             ImpTextFormatter::formatComanda(screen->itens(), HostConfig::usaTaxaServico));
}

void TestCmdScreen::noPrinter_data()
{
    QTest::addColumn<QByteArray>("script");
    // An empty listing, a listing with only unknown types, and a failed listing all end in the
    // same no-printer dialog.
    QTest::newRow("empty listing") << QByteArray(R"({"printers":[]})");
    QTest::newRow("only unknown types") << QByteArray(R"({"printers":[{"type":"zebra"},{"type":""}]})");
    QTest::newRow("listing error") << QByteArray(R"({"errors":{"listarImpressorasDisponiveis":{"code":"offline","message":"x"}}})");
}

void TestCmdScreen::noPrinter()
{
    QFETCH(QByteArray, script);
    writeScript(script);
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 12, 3);
    QTest::mouseClick(screen->chooseButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(shell.navigator->depth(), 3, 5000);
    QWidget *dialog = topContent(shell);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Nenhuma impressora encontrada"));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("dialogText"))->text(),
             QStringLiteral("Conecte uma impressora compativel e tente novamente."));
    // Only one data row takes the screenshot, so each row does not overwrite the same picture.
    if (QByteArray(QTest::currentDataTag()) == "empty listing")
        shot(shell.window.get(), QStringLiteral("no-printer"));
    // The dialog's "fechar" button pops it and returns to the screen.
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("fechar")), Qt::LeftButton);
    QTRY_COMPARE(shell.navigator->depth(), 2);
}

void TestCmdScreen::noDeviceServicesOpensNothing()
{
    // The host answers as one without the device services does (not implemented), over the
    // codec; the listing is asked and its answer taken before the screen is looked at.
    QStringList asked;
    // Switches the handler's answer between the two halves of the test.
    bool servicesThere = false;
    // A host-side channel with the printer channel's name; the asked list shows that each listing
    // call reaches this handler.
    engine::MethodChannel host(m_messenger->hostEnd(), PosPrinterChannel::kName);
    host.setMethodCallHandler([&](const engine::MethodCall &call, engine::MethodReply reply) {
        asked << call.method;
        // An error reply means the services answered; a notImplemented reply means they are
        // absent.
        if (servicesThere)
            reply.error(QStringLiteral("offline"), QStringLiteral("sem impressora"));
        else
            reply.notImplemented();
    });
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 12, 3);
    QTest::mouseClick(screen->chooseButton(), Qt::LeftButton);
    // Waits until the listing was asked and answered, so the settle below covers anything its
    // answer would open.
    QTRY_COMPARE(asked, QStringList{QStringLiteral("listarImpressorasDisponiveis")});
    shell.settle();
    QCOMPARE(shell.navigator->depth(), 2);
    // Without device services, the choice opens nothing: the screen is still the top page.
    QCOMPARE(shell.navigator->topRoute()->page, static_cast<QWidget *>(screen));

    // The same wait is long enough for an answer that does open a dialog: device services that
    // report an error find no printer.
    servicesThere = true;
    // The same click and wait now opens the no-printer dialog, showing the earlier wait was long
    // enough.
    QTest::mouseClick(screen->chooseButton(), Qt::LeftButton);
    QTRY_COMPARE(asked.size(), 2);
    shell.settle();
    QCOMPARE(shell.navigator->depth(), 3);
    QCOMPARE(topContent(shell)->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Nenhuma impressora encontrada"));
}

// Builds the application the widgets need and runs each private slot as a test, with init and
// cleanup around each one; the moc include is needed because a Q_OBJECT class is declared in this
// .cpp file.
QTEST_MAIN(TestCmdScreen)
#include "tst_cmd_screen.moc"
