// Removing an item on a manager's authority, against the store simulator, with fake fingerprint
// readers through the real codec: what goes to the server (the line id or the whole document),
// who may authorise by password, badge and finger, the fingerprint-only mode, the races a held
// item and one attempt at a time keep safe, and a removal that outlives its dialog or its screen.
// Screens run offscreen with the manual clock.

#include "shell_test_support.h"
#include "isolated_store.h"
#include "../support/order_state_support.h"

#include "BaseConfigs/host_config.h"
#include "BaseConfigs/local_cmd.h"
#include "BaseConfigs/login_hook.h"
#include "Screens/cmd_auth_dialog.h"
#include "Screens/cmd_items.h"
#include "Screens/cmd_screen.h"
#include "cmd_seed.h"
#include "core/repositories/func_repository.h"
#include "core/services/bio_service.h"
#include "core/services/bizerba_prefs.h"
#include "fake_fingerprint.h"
#include "held_connections.h"
#include "platform/app_context.h"
#include "platform/console.h"
#include "platform/guarded_zone.h"
#include "platform/preferences.h"
#include "storesimfixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <engine/inprocessmessenger.h>
#include <engine/methodchannel.h>

namespace {

using storesim::Json;

// Builds an immutable employee record with the given code and password and the name "Func <code>".
// init installs two of these as the local employee list, matching the demo store's employees 1 and
// 2 with the passwords the seed gives them.
std::shared_ptr<const Funcs> employee(const QString &code, const QString &senha)
{
    Funcs f;
    f.codFunc = code;
    f.nome = QStringLiteral("Func ") + code;
    f.senha = senha;
    return std::make_shared<const Funcs>(f);
}

// Returns the text of the first QLabel under a page, which the tests read as the title of whatever
// message is on top. The two placeholders make a comparison fail visibly when there is no page or
// the page has no label. A label with empty text still yields an empty string, which
// failedRequestsShowNothing relies on.
QString titleOf(QWidget *content)
{
    if (!content)
        return QStringLiteral("<none>");
    const auto labels = content->findChildren<QLabel *>();
    return labels.isEmpty() ? QStringLiteral("<no label>") : labels.first()->text();
}

// The customer screen of a Bizerba terminal as the host is told it: the descriptions of the last
// items sent.
struct CustomerScreen
{
    // The messenger joins the app end, handed to the context, to the host end, where the channel
    // listens. Members are built in declaration order, so the messenger exists before the context
    // and the channel take its ends.
    engine::InProcessMessenger messenger;
    platform::AppContext context{messenger.appEnd(), QString()};
    engine::MethodChannel channel{messenger.hostEnd(), platform::AppContext::bizerbaChannel};
    // Holds the descriptions from the latest secondScreenConsumidos call, replaced whole each
    // time. updates counts those calls, so a test can tell a refresh from an unchanged list.
    QStringList items;
    int updates = 0;

    CustomerScreen()
    {
        context.makeMainEngine();
        // Only secondScreenConsumidos is read: each entry of args.items contributes its descricao.
        // Every call, whatever its method, gets a success reply.
        channel.setMethodCallHandler([this](const engine::MethodCall &call, engine::MethodReply reply) {
            if (call.method == QLatin1String("secondScreenConsumidos")) {
                const engine::Value list = call.arguments.find(QStringLiteral("args")).find(QStringLiteral("items"));
                items.clear();
                for (const engine::Value &item : list.toList())
                    items << item.find(QStringLiteral("descricao")).toString();
                ++updates;
            }
            reply.success();
        });
        // Bizerba mode stays on for the object's lifetime and the destructor turns it off. A test
        // that builds one therefore leaves the global flag false for the next test.
        isBizerba = true;
    }
    ~CustomerScreen() { isBizerba = false; }
};

// How the authorisation dialog goes while its removal runs.
enum class Leave { Cancelar, Beside, Back, Screen };

} // namespace

// The simulator is started once for the whole case; init resets it and the global settings, so
// each test slot builds its own ShellWindow on the seeded store.
class TestCmdRemoval : public QObject
{
    Q_OBJECT

public:
    // The simulator gets the seed file's path through --seed. writeRemovalSeed runs while the test
    // object is built, before any slot, and returns an empty path if the file cannot be written.
    TestCmdRemoval()
        : m_sim({QStringLiteral("--seed"), cmd_seed::writeRemovalSeed()})
    {
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void whatTheRemovalSends_data();
    void whatTheRemovalSends();
    void onlyItemIsJudgedOnTheServersList();
    void refusals_data();
    void refusals();
    void badges_data();
    void badges();
    void fingerprint_data();
    void fingerprint();
    void fingerprintOnlyMode();
    void doubleConfirmRemovesOnce();
    void twoBadgesRemoveOnce();
    void heldItemSurvivesAReload();
    void failedRequestsShowNothing_data();
    void failedRequestsShowNothing();
    void dismissedMeanwhileKeepsTheScreen();
    void removalOutlivesItsDialog_data();
    void removalOutlivesItsDialog();
    void closingForgetsFieldsAndBadgeSlot();
    void badgeSlotGoesWithTheWindow();
    void otherScansAreDropped();
    void screenshots();

private:
    Cmd_Screen *open(ShellWindow &shell, qint64 numero, size_t expected);
    CmdAuthDialog *openAuth(ShellWindow &shell, Cmd_Screen *screen, int row);
    QWidget *top(ShellWindow &shell) const { return shell.topPage(); }
    void typeInto(Cmd_Screen *screen, const QString &codigo, const QString &senha);
    // Employee 1, who may authorise removals, types its password and confirms.
    void authorise(Cmd_Screen *screen, CmdAuthDialog *dialog);
    QStringList cancelBodies() { return bodiesOf(QStringLiteral("func_CancelarComanda")); }
    QStringList bodiesOf(const QString &function);
    QStringList itemNames(qint64 numero);
    void closeTop(ShellWindow &shell);

    // Declared before m_order, m_support and m_readers, so it is built first and destroyed last.
    StoreSimFixture m_sim;
    FreshOrder m_order;
    QTemporaryDir m_support;
    // Recreated in every init and destroyed in every cleanup, so reader memory, chosen finger,
    // capture mode and the recorded calls never carry over between tests.
    std::unique_ptr<FakeFingerprintReaders> m_readers;
};

void TestCmdRemoval::initTestCase()
{
    // startIsolated prepares m_support for the simulator; if it fails, the whole case stops here.
    QVERIFY(testsupport::startIsolated(m_support, m_sim));
}

void TestCmdRemoval::init()
{
    // Points the app at the simulator. banco "T" is the last path segment of every REST call in
    // these tests, such as func_MostrarComandasItens/T/60.
    HostConfig::hostname = m_sim.address();
    HostConfig::banco = QStringLiteral("T");
    HostConfig::usaTaxaServico = true;
    HostConfig::sBio = false;
    // Restores the seeded store, so removals from an earlier test are undone: comanda 60 has three
    // items again.
    QVERIFY(m_sim.reset());
    m_order.renew();
    BioService::reset();
    // LoginModule::onBarcode is the badge hook an open authorisation dialog installs. Starting
    // with it empty lets the tests check that it is set exactly while a dialog is open.
    LoginModule::onBarcode.reset();
    FuncRepository::funcsList.replace(RecordList<Funcs>{employee("1", "4321"), employee("2", "1111")});
    m_readers = std::make_unique<FakeFingerprintReaders>();
    m_readers->idbioPresent = true;
    // Reader slots 1 and 2 hold templates for employees 1 and 2; the finger a test picks decides
    // which stored template the capture matches.
    m_readers->idbioMemory = {{1, QStringLiteral("TPL-1")}, {2, QStringLiteral("TPL-2")}};
}

void TestCmdRemoval::cleanup()
{
    // Drops the fake readers, then clears the settings init set, so Bio mode and the badge hook
    // never outlive a test.
    m_readers.reset();
    HostConfig::sBio = false;
    BioService::reset();
    LoginModule::onBarcode.reset();
}

Cmd_Screen *TestCmdRemoval::open(ShellWindow &shell, qint64 numero, size_t expected)
{
    // Records numero as the current comanda with its expected item count, then pushes a fresh
    // screen as a Page route. The screen reads the comanda's items when it opens.
    OrderState::current().openComanda(numero, 0, qint64(expected), QString());
    auto *screen = new Cmd_Screen;
    shell.navigator->push({QStringLiteral("Cmd_Screen"), screen, platform::ui::RouteKind::Page, false});
    shell.settle();
    // A timeout only logs a warning and still returns the screen, so the calling test's own checks
    // report the failure.
    if (!QTest::qWaitFor([&] { return screen->itens().size() == expected; }, 5000))
        qWarning("the items of comanda %lld did not arrive", numero);
    return screen;
}

// Returns the dialog the tap opened, or null if none opened. That is why every caller checks the
// result before using it.
CmdAuthDialog *TestCmdRemoval::openAuth(ShellWindow &shell, Cmd_Screen *screen, int row)
{
    // A tap on the row's remove button, as the attendant does it.
    QTest::mouseClick(screen->view()->viewport(), Qt::LeftButton, {}, screen->view()->acaoCenter(row));
    shell.settle();
    return screen->authDialog();
}

void TestCmdRemoval::typeInto(Cmd_Screen *screen, const QString &codigo, const QString &senha)
{
    // The screen owns the controllers behind the dialog's fields, so text set here appears in the
    // dialog (closingForgetsFieldsAndBadgeSlot checks this) and survives the dialog until the
    // screen clears it.
    screen->codController().setText(codigo);
    screen->senhaController().setText(senha);
}

void TestCmdRemoval::authorise(Cmd_Screen *screen, CmdAuthDialog *dialog)
{
    typeInto(screen, QStringLiteral("1"), QStringLiteral("4321"));
    QTest::mouseClick(dialog->confirmarButton(), Qt::LeftButton);
}

// Collects the bodies of recorded requests whose path contains function, in the order the
// simulator recorded them. An empty list means the function was never called since the last reset.
QStringList TestCmdRemoval::bodiesOf(const QString &function)
{
    QStringList bodies;
    for (const auto &entry : m_sim.requests())
        if (QString::fromStdString(entry["path"].get<std::string>()).contains(function))
            bodies << QString::fromStdString(entry["body"].get<std::string>());
    return bodies;
}

QStringList TestCmdRemoval::itemNames(qint64 numero)
{
    // Reads the comanda straight from the simulator rather than from the screen, so it shows what
    // the server really holds.
    const StoreSimReply reply = m_sim.get(QStringLiteral("/datasnap/rest/tvesmar/func_MostrarComandasItens/T/%1").arg(numero));
    QStringList names;
    const Json rows = Json::parse(reply.body.toStdString(), nullptr, false);
    // A reply that is not a JSON array yields one "<not a list>" entry, so a list comparison fails
    // visibly instead of passing on an empty list. A row without DESCRICAO contributes an empty
    // name.
    if (!rows.is_array())
        return {QStringLiteral("<not a list>")};
    for (const Json &row : rows)
        names << QString::fromStdString(row.value("DESCRICAO", std::string()));
    return names;
}

void TestCmdRemoval::closeTop(ShellWindow &shell)
{
    // Pops whichever route is on top, whether a message, the dialog, a bottom sheet or the screen,
    // and waits for the shell to settle.
    shell.navigator->pop();
    shell.settle();
}

void TestCmdRemoval::whatTheRemovalSends_data()
{
    QTest::addColumn<qint64>("numero");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("left");
    // Row 1 of comanda 60 is PASTEL, line id 9002, so the body carries autonum 9002 and COXINHA
    // and SUCO remain. Comanda 61 has one item, so its removal sends documento 7061 instead and
    // leaves nothing.
    QTest::newRow("one of three: its line id") << qint64(60) << 3 << 1 << R"([{"autonum":"9002","cod_fun_canc":"1"}])"
                                               << QStringList{"COXINHA", "SUCO"};
    QTest::newRow("the only item: the document") << qint64(61) << 1 << 0 << R"([{"cod_fun_canc":"1","documento":"7061"}])"
                                                 << QStringList();
}

void TestCmdRemoval::whatTheRemovalSends()
{
    QFETCH(qint64, numero);
    QFETCH(int, count);
    QFETCH(int, row);
    QFETCH(QString, body);
    QFETCH(QStringList, left);
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, numero, size_t(count));
    CmdAuthDialog *dialog = openAuth(shell, screen, row);
    QVERIFY(dialog);
    QCOMPARE(top(shell), dialog);
    // The dialog installs the badge hook as soon as it opens.
    QVERIFY(LoginModule::onBarcode);
    authorise(screen, dialog);

    QTRY_COMPARE_WITH_TIMEOUT(titleOf(top(shell)), QStringLiteral("Item excluído com sucesso!"), 5000);
    // Exactly one removal request went out, with the expected body.
    QCOMPARE(cancelBodies(), QStringList{body});
    QCOMPARE(itemNames(numero), left);
    // The list was emptied at once and filled again from the server.
    QTRY_COMPARE_WITH_TIMEOUT(screen->itens().size(), size_t(left.size()), 5000);
    // Closing the result closes the authorisation too, and the screen stays.
    closeTop(shell);
    QTRY_COMPARE(top(shell), static_cast<QWidget *>(screen));
    QVERIFY(!screen->authDialog());
    // Closing the dialog removes the badge hook and empties both shared fields.
    QVERIFY(!LoginModule::onBarcode);
    QCOMPARE(screen->codController().text(), QString());
    QCOMPARE(screen->senhaController().text(), QString());
}

void TestCmdRemoval::onlyItemIsJudgedOnTheServersList()
{
    // The screen shows one item; another terminal adds a second one while the dialog is open.
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 61, 1);
    CmdAuthDialog *dialog = openAuth(shell, screen, 0);
    QVERIFY(dialog);
    // A header and one item of product 149, as another terminal's func_InserirComanda would send
    // them. The two are posted together as an array holding a header array and an item array.
    Json header = {{"NUM_COMANDA", "61"}, {"CHK_BAIXA", "F"},   {"COD_LOJA", "1"},       {"FLG_TIPO_DOC", "C"},
                   {"DATA", "15-12-2025 12:30:00"}, {"HORA", "15-12-2025 12:30:00"}, {"CONTATO", ""}, {"MESA", 0}};
    Json added = {{"NUM_COMANDA", "61"}, {"DATA", "15-12-2025 12:30:01"}, {"HORA", "15-12-2025 12:30:01"},
                  {"CHK_BAIXA", "F"},   {"COD_LOJA", "1"},   {"COD_PROD", "149"}, {"VLR_QTDE", "1"},
                  {"VLR_PRECO", "26.20"}, {"VLR_TOTAL", "26.20"}, {"OBS", nullptr}, {"COD_VEND", 12}, {"ACRESCIMO", ""}};
    const QByteArray insert = QByteArray::fromStdString(Json::array({Json::array({header}), Json::array({added})}).dump());
    QCOMPARE(m_sim.post(QStringLiteral("/datasnap/rest/tvesmar/func_InserirComanda/T"), insert).body,
             QByteArray(R"({"result":["777"]})"));

    // The screen still shows one row, but the server now lists two items. The body must therefore
    // carry CAFÉ's line id 9011 rather than the whole document 7061.
    authorise(screen, dialog);
    QTRY_COMPARE_WITH_TIMEOUT(titleOf(top(shell)), QStringLiteral("Item excluído com sucesso!"), 5000);
    // Only the item shown went: the comanda and the other terminal's item stay.
    QCOMPARE(cancelBodies(), QStringList{R"([{"autonum":"9011","cod_fun_canc":"1"}])"});
    QCOMPARE(itemNames(61).size(), 1);
    // The one item left is the product other terminal added, not CAFÉ.
    QVERIFY(itemNames(61).first() != QStringLiteral("CAFÉ"));
}

void TestCmdRemoval::refusals_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("senha");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("asksServer");
    // A code and password that are both filled reach the server, which refuses employee 2 or a
    // wrong password. An empty field is refused locally, and no request is made.
    QTest::newRow("no permission") << "2" << "1111" << "Processo não autorizado." << true;
    QTest::newRow("wrong password") << "1" << "9999" << "Usuário ou senha incorretos! Tente novamente!" << true;
    QTest::newRow("no password") << "1" << "" << "Preencha usuario e senha!" << false;
    QTest::newRow("no code") << "" << "4321" << "Preencha usuario e senha!" << false;
}

void TestCmdRemoval::refusals()
{
    QFETCH(QString, codigo);
    QFETCH(QString, senha);
    QFETCH(QString, message);
    QFETCH(bool, asksServer);
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 60, 3);
    CmdAuthDialog *dialog = openAuth(shell, screen, 0);
    QVERIFY(dialog);
    // Requests recorded before confirming. Comparing the count afterwards tells whether the
    // refusal came from the server.
    const size_t before = m_sim.requests().size();
    typeInto(screen, codigo, senha);
    QTest::mouseClick(dialog->confirmarButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(titleOf(top(shell)), message, 5000);
    QCOMPARE(m_sim.requests().size() > before, asksServer);
    // The refusal stands over the dialog, which stays for another try.
    closeTop(shell);
    QCOMPARE(top(shell), dialog);
    // A refusal never sends a removal, and comanda 60 keeps all three items.
    QCOMPARE(cancelBodies(), QStringList());
    QCOMPARE(itemNames(60).size(), 3);
    // Another try from the same dialog works.
    authorise(screen, dialog);
    QTRY_COMPARE_WITH_TIMEOUT(titleOf(top(shell)), QStringLiteral("Item excluído com sucesso!"), 5000);
    QCOMPARE(cancelBodies().size(), 1);
}

void TestCmdRemoval::badges_data()
{
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("body");
    // Per the seed, badge 0001 is employee 1, who may remove row 0, COXINHA with line id 9001.
    // Badge 0002 is employee 2, who may not, and 4444 belongs to nobody.
    QTest::newRow("manager") << "V0001" << "Item excluído com sucesso!" << R"([{"autonum":"9001","cod_fun_canc":"1"}])";
    QTest::newRow("no permission") << "V0002" << "Processo não autorizado." << "";
    QTest::newRow("unknown badge") << "V4444" << "Vendedor não identificado ou código de barras inválido." << "";
}

void TestCmdRemoval::badges()
{
    QFETCH(QString, badge);
    QFETCH(QString, message);
    QFETCH(QString, body);
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 60, 3);
    CmdAuthDialog *dialog = openAuth(shell, screen, 0);
    QVERIFY(dialog);
    // Created before the scan, so it captures every console line written while the badge is
    // handled.
    platform::ConsoleCapture console;
    shell.scan(badge);
    QTRY_COMPARE_WITH_TIMEOUT(titleOf(top(shell)), message, 5000);
    QCOMPARE(cancelBodies(), body.isEmpty() ? QStringList() : QStringList{body});
    // The badge is never written out whole.
    QCOMPARE(console.lines().filter(badge), QStringList());
    closeTop(shell);
    // After a removal the message closes to the screen, because the dialog went with it; after a
    // refusal the dialog is still below the message.
    QTRY_COMPARE(top(shell), body.isEmpty() ? static_cast<QWidget *>(dialog) : static_cast<QWidget *>(screen));
}

void TestCmdRemoval::fingerprint_data()
{
    QTest::addColumn<QString>("finger");
    QTest::addColumn<int>("capture");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("body");
    // finger picks whose template the fake reader reports: "unknown" matches none of the stored
    // ones, and Capture::Fail makes the reading itself fail.
    QTest::newRow("manager's finger") << "1" << int(FakeFingerprintReaders::Capture::Finger) << "Item excluído com sucesso!"
                                      << R"([{"autonum":"9001","cod_fun_canc":"1"}])";
    QTest::newRow("no permission") << "2" << int(FakeFingerprintReaders::Capture::Finger) << "Processo não autorizado." << "";
    QTest::newRow("nobody's finger") << "unknown" << int(FakeFingerprintReaders::Capture::Finger) << "Usuário não encontrado" << "";
    QTest::newRow("capture failed") << "1" << int(FakeFingerprintReaders::Capture::Fail) << "Preencha usuario e senha!" << "";
}

void TestCmdRemoval::fingerprint()
{
    QFETCH(QString, finger);
    QFETCH(int, capture);
    QFETCH(QString, message);
    QFETCH(QString, body);
    m_readers->finger = finger;
    // Set before the screen opens, so the reader is already configured when the fingerprint button
    // asks it.
    m_readers->capture = FakeFingerprintReaders::Capture(capture);
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 60, 3);
    CmdAuthDialog *dialog = openAuth(shell, screen, 0);
    QVERIFY(dialog);
    // Something typed before: the finger's own code and password take its place.
    typeInto(screen, QStringLiteral("2"), QStringLiteral("1111"));
    platform::ConsoleCapture console;
    dialog->fingerprintButton()->trigger();
    shell.settle();
    // The manual clock moves 1000 ms so that the timed steps of the capture run.
    shell.clock.advance(1000);
    if (FakeFingerprintReaders::Capture(capture) == FakeFingerprintReaders::Capture::Fail) {
        // No result: the capture dialog stays until dismissed; then the check asks for both.
        QTRY_VERIFY(console.anyContains(QStringLiteral("[Biometria][getUser] Falha na leitura")));
        closeTop(shell);
    }
    QTRY_COMPARE_WITH_TIMEOUT(titleOf(top(shell)), message, 5000);
    QCOMPARE(cancelBodies(), body.isEmpty() ? QStringList() : QStringList{body});
    // The password found with the finger is gone once checked, from the service and the dialog.
    QCOMPARE(BioService::senha, QString());
    // Only employee 2's finger leaves the dialog open after the check, so only there can the
    // password field be inspected, and it must be empty.
    if (finger == u"2")
        QCOMPARE(screen->senhaController().text(), QString());
    // Neither employee's password may appear in any console line during the attempt.
    QCOMPARE(console.lines().filter(QStringLiteral("4321")), QStringList());
    QCOMPARE(console.lines().filter(QStringLiteral("1111")), QStringList());
    if (finger == u"unknown") {
        // Nobody's finger does nothing more: the fields keep what was typed.
        closeTop(shell);
        QCOMPARE(top(shell), dialog);
        QCOMPARE(screen->codController().text(), QStringLiteral("2"));
    }
}

void TestCmdRemoval::fingerprintOnlyMode()
{
    // Fingerprint-only mode: it must be set before the dialog opens, since the dialog reads it to
    // decide which inputs it enables.
    HostConfig::sBio = true;
    m_readers->finger = QStringLiteral("1");
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 60, 3);
    CmdAuthDialog *dialog = openAuth(shell, screen, 2);
    QVERIFY(dialog);
    QVERIFY(!dialog->senhaField()->isEnabled());
    QVERIFY(!dialog->confirmarButton()->isEnabled());
    QVERIFY(dialog->codField()->isEnabled());
    // The code field still takes badges but has input methods turned off, so typing cannot replace
    // the finger.
    QVERIFY(!dialog->codField()->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(dialog->fingerprintButton()->isEnabled());

    // A badge of someone without the permission is still heard...
    shell.scan(QStringLiteral("V0002"));
    QTRY_COMPARE_WITH_TIMEOUT(titleOf(top(shell)), QStringLiteral("Processo não autorizado."), 5000);
    closeTop(shell);
    // ...and the manager's finger removes the item.
    dialog->fingerprintButton()->trigger();
    shell.settle();
    shell.clock.advance(1000);
    QTRY_COMPARE_WITH_TIMEOUT(titleOf(top(shell)), QStringLiteral("Item excluído com sucesso!"), 5000);
    // Row 2 is SUCO, line id 9003.
    QCOMPARE(cancelBodies(), QStringList{R"([{"autonum":"9003","cod_fun_canc":"1"}])"});
}

void TestCmdRemoval::doubleConfirmRemovesOnce()
{
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 60, 3);
    CmdAuthDialog *dialog = openAuth(shell, screen, 0);
    QVERIFY(dialog);
    authorise(screen, dialog);
    // Second click while the first attempt is still running.
    QTest::mouseClick(dialog->confirmarButton(), Qt::LeftButton);
    // The finger meanwhile is no third way in either.
    dialog->fingerprintButton()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(titleOf(top(shell)), QStringLiteral("Item excluído com sucesso!"), 5000);
    shell.settle();
    QCOMPARE(cancelBodies(), QStringList{R"([{"autonum":"9001","cod_fun_canc":"1"}])"});
    QCOMPARE(itemNames(60), (QStringList{"PASTEL", "SUCO"}));
    // The finger button never reached the reader: while an attempt runs, the dialog ignores both a
    // second confirm and the finger, and exactly one body is sent.
    QVERIFY(!m_readers->calls.contains(QStringLiteral("idbioCapture")));
}

void TestCmdRemoval::twoBadgesRemoveOnce()
{
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 60, 3);
    QVERIFY(openAuth(shell, screen, 1));
    shell.scan(QStringLiteral("V0001"));
    shell.scan(QStringLiteral("V0001"));
    QTRY_COMPARE_WITH_TIMEOUT(titleOf(top(shell)), QStringLiteral("Item excluído com sucesso!"), 5000);
    // Gives a late second removal time to be recorded before the bodies are counted.
    QTest::qWait(200);
    // Row 1, PASTEL, went once despite two scans.
    QCOMPARE(cancelBodies(), QStringList{R"([{"autonum":"9002","cod_fun_canc":"1"}])"});
    QCOMPARE(itemNames(60), (QStringList{"COXINHA", "SUCO"}));
}

void TestCmdRemoval::heldItemSurvivesAReload()
{
    // The dialog opens on PASTEL (row 1); another terminal removes COXINHA and the screen reloads,
    // so row 1 is now SUCO. The authorised removal still takes PASTEL.
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 60, 3);
    CmdAuthDialog *dialog = openAuth(shell, screen, 1);
    QVERIFY(dialog);
    // Removes COXINHA directly on the server, under cod_fun_canc 5, as another terminal would.
    QCOMPARE(m_sim.post(QStringLiteral("/datasnap/rest/tvesmar/func_CancelarComanda/T"), R"([{"autonum":"9001","cod_fun_canc":"5"}])").body,
             QByteArray(R"({"result":["777"]})"));
    // Toggling the service fee makes the screen read its items again, now two, with SUCO in row 1.
    platform::spawnEffect([&] { return screen->toggleTaxa(); });
    QTRY_COMPARE_WITH_TIMEOUT(screen->itens().size(), size_t(2), 5000);
    QCOMPARE(screen->itens().at(1)->descricao, QStringLiteral("SUCO"));

    authorise(screen, dialog);
    QTRY_COMPARE_WITH_TIMEOUT(titleOf(top(shell)), QStringLiteral("Item excluído com sucesso!"), 5000);
    // The dialog keeps the item it was opened on, PASTEL with line id 9002, not whatever now sits
    // at its row.
    QCOMPARE(cancelBodies().last(), QStringLiteral(R"([{"autonum":"9002","cod_fun_canc":"1"}])"));
    QCOMPARE(itemNames(60), QStringList{"SUCO"});
}

void TestCmdRemoval::failedRequestsShowNothing_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("title");
    // An answer of the wrong kind to the login is a failed request; another status is the
    // server's "no" with an empty title.
    // (A login answer shorter than an employee row reads as a wrong password: these are longer.)
    const QByteArray page = "<html><body>" + QByteArray(300, 'x') + "</body></html>";
    // A JSON employee row padded past 300 characters, so the 500 case is judged by its status and
    // not read as a wrong password.
    const QByteArray rows = R"([{"COD_FUNC":"1","NOME":")" + QByteArray(300, 'A') + R"("}])";
    QTest::newRow("login answers HTML") << "func_LoginFunc" << 200 << page << "";
    // "<shown>" marks the one case where a message with an empty title is expected over the
    // dialog.
    QTest::newRow("login answers 500") << "func_LoginFunc" << 500 << rows << "<shown>";
    QTest::newRow("re-read fails") << "func_MostrarComandasItens" << 200 << QByteArray("<html>Erro</html>") << "";
    QTest::newRow("removal answers HTML") << "func_CancelarComanda" << 200 << QByteArray("<html>Erro</html>") << "";
}

void TestCmdRemoval::failedRequestsShowNothing()
{
    QFETCH(QString, function);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, title);
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 60, 3);
    CmdAuthDialog *dialog = openAuth(shell, screen, 0);
    QVERIFY(dialog);
    StoreSimFault fault;
    fault.status = status;
    fault.body = reply;
    // The content type follows the fake body's first byte: an HTML page for '<', JSON otherwise.
    fault.contentType = reply.startsWith('<') ? QByteArrayLiteral("text/html") : QByteArrayLiteral("application/json");
    QVERIFY(m_sim.setFault(function, fault));
    platform::ConsoleCapture console;
    authorise(screen, dialog);
    if (title == u"<shown>") {
        QTRY_VERIFY_WITH_TIMEOUT(top(shell) != dialog, 5000);
        QCOMPARE(titleOf(top(shell)), QString());
        closeTop(shell);
    } else {
        // A failed request only writes this console line and leaves the dialog on top with no
        // message.
        QTRY_VERIFY_WITH_TIMEOUT(console.anyContains(QStringLiteral("[Autorização] Falha na requisição")), 5000);
        shell.settle();
    }
    QCOMPARE(top(shell), dialog);
    // The screen's list is left alone after a failure, and the password never reaches the console.
    QCOMPARE(screen->itens().size(), size_t(3));
    QCOMPARE(console.lines().filter(QStringLiteral("4321")), QStringList());
    // Once the server is back, the same dialog removes the item.
    QVERIFY(m_sim.clearFaults());
    // The fields still hold employee 1's code and password, so confirming again is enough.
    QTest::mouseClick(dialog->confirmarButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(titleOf(top(shell)), QStringLiteral("Item excluído com sucesso!"), 5000);
    QCOMPARE(itemNames(60), (QStringList{"PASTEL", "SUCO"}));
}

void TestCmdRemoval::dismissedMeanwhileKeepsTheScreen()
{
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 60, 3);
    CmdAuthDialog *dialog = openAuth(shell, screen, 0);
    QVERIFY(dialog);
    authorise(screen, dialog);
    // Taken away before the server answers.
    closeTop(shell);
    QCOMPARE(top(shell), static_cast<QWidget *>(screen));
    // The answer still arrives and is shown over the screen.
    QTRY_COMPARE_WITH_TIMEOUT(titleOf(top(shell)), QStringLiteral("Item excluído com sucesso!"), 5000);
    closeTop(shell);
    QTest::qWait(100);
    QCOMPARE(top(shell), static_cast<QWidget *>(screen));
    // Only the base page and the screen remain once the message closes; nothing else was pushed or
    // popped.
    QCOMPARE(shell.navigator->depth(), 2);
}

void TestCmdRemoval::removalOutlivesItsDialog_data()
{
    QTest::addColumn<bool>("badge");
    QTest::addColumn<int>("leave");
    // Each way of leaving is tried for both password and badge. The queued rows cover only
    // Cancelar and leaving the screen, since the removal has not even started when the dialog
    // goes.
    QTest::addColumn<bool>("queued"); // the removal waits for a connection meanwhile
    for (const bool badge : {false, true}) {
        const char *way = badge ? "badge" : "password";
        QTest::addRow("%s, Cancelar", way) << badge << int(Leave::Cancelar) << false;
        QTest::addRow("%s, tap beside", way) << badge << int(Leave::Beside) << false;
        QTest::addRow("%s, back", way) << badge << int(Leave::Back) << false;
        QTest::addRow("%s, screen left", way) << badge << int(Leave::Screen) << false;
        QTest::addRow("%s, Cancelar, queued", way) << badge << int(Leave::Cancelar) << true;
        QTest::addRow("%s, screen left, queued", way) << badge << int(Leave::Screen) << true;
    }
}

void TestCmdRemoval::removalOutlivesItsDialog()
{
    // COXINHA, PASTEL and SUCO on comanda 60; COXINHA goes while the dialog (or the whole screen)
    // is taken away before the server answers.
    QFETCH(bool, badge);
    QFETCH(int, leave);
    QFETCH(bool, queued);
    // Built before the shell, so the screen's first item list reaches it and Bizerba mode is on
    // while the screen runs.
    CustomerScreen customer;
    HeldConnections held(m_sim);
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 60, 3);
    QTRY_COMPARE(customer.items.size(), 3);
    CmdAuthDialog *dialog = openAuth(shell, screen, 0);
    QVERIFY(dialog);
    // Becomes null once the screen is deleted, which tells whether leaving took the screen too.
    QPointer<Cmd_Screen> screenAlive = screen;
    StoreSimFault slow;
    // Slows the chosen function by 600 ms so that the dialog or screen can be left before the
    // reply arrives.
    slow.delayMs = 600;
    if (queued) {
        // The authorisation is answered while every connection is held, so the removal that
        // follows it waits for one.
        QVERIFY(m_sim.setFault(QStringLiteral("func_LoginFunc"), slow));
    } else {
        QVERIFY(m_sim.setFault(QStringLiteral("func_CancelarComanda"), slow));
    }
    if (badge)
        shell.scan(QStringLiteral("V0001"));
    else
        authorise(screen, dialog);
    if (queued) {
        // The login request arrived; HeldConnections then takes every client connection, so the
        // removal that follows must queue in the client.
        QTRY_COMPARE_WITH_TIMEOUT(int(bodiesOf(QStringLiteral("func_LoginFunc")).size()), 1, 5000);
        QVERIFY(held.hold(1));
        // The login's connection went to the read queued behind the held ones.
        QTRY_COMPARE_WITH_TIMEOUT(held.arrived(), HeldConnections::kConnections, 5000);
        QTRY_COMPARE(platform::HttpClient::instance().waiting(), 1);
    } else {
        // The removal request is already at the server, delayed by the fault.
        QTRY_COMPARE_WITH_TIMEOUT(cancelBodies().size(), 1, 5000);
    }

    switch (Leave(leave)) {
    case Leave::Cancelar:
        QTest::mouseClick(dialog->cancelarButton(), Qt::LeftButton);
        break;
    case Leave::Beside:
        // A tap at (4, 4) in the dialog's parent lands on the area beside the dialog rather than
        // on it.
        QTest::mouseClick(dialog->parentWidget(), Qt::LeftButton, {}, QPoint(4, 4));
        break;
    case Leave::Back:
        shell.navigator->pop();
        break;
    case Leave::Screen:
        shell.navigator->pop();
        shell.navigator->pop();
        break;
    }
    shell.settle();
    // Runs pending deleteLater calls, so a popped screen is really gone before screenAlive is
    // read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Every way of leaving removes the badge hook.
    QVERIFY(!LoginModule::onBarcode);
    QCOMPARE(bool(screenAlive), Leave(leave) != Leave::Screen);
    // Freeing the connections lets the queued removal go, or the delayed one finish.
    held.release();

    // The server removed the item, once.
    QTRY_COMPARE_WITH_TIMEOUT(itemNames(60), (QStringList{"PASTEL", "SUCO"}), 5000);
    QCOMPARE(cancelBodies(), QStringList{R"([{"autonum":"9001","cod_fun_canc":"1"}])"});
    // The customer screen follows, from the screen's reload or without the screen.
    QTRY_COMPARE_WITH_TIMEOUT(customer.items, (QStringList{"SUCO", "PASTEL"}), 5000);
    if (Leave(leave) == Leave::Screen) {
        // Nothing is left to answer to: no message, and the page below stays.
        QTest::qWait(100);
        shell.settle();
        // With the screen gone, no message is pushed: only the base page remains.
        QCOMPARE(shell.navigator->depth(), 1);
        QCOMPARE(top(shell), static_cast<QWidget *>(shell.base));
        return;
    }
    // The screen shows the list read again and the answer over itself.
    QTRY_COMPARE_WITH_TIMEOUT(screen->itens().size(), size_t(2), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(titleOf(top(shell)), QStringLiteral("Item excluído com sucesso!"), 5000);
    closeTop(shell);
    QTest::qWait(50);
    QCOMPARE(top(shell), static_cast<QWidget *>(screen));
    QCOMPARE(shell.navigator->depth(), 2);
    QVERIFY(!screen->authDialog());
}

void TestCmdRemoval::closingForgetsFieldsAndBadgeSlot()
{
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 60, 3);
    CmdAuthDialog *dialog = openAuth(shell, screen, 0);
    QVERIFY(dialog);
    // A tap on the code field brings the on-screen keyboard over the dialog.
    QTest::mouseClick(dialog->codField(), Qt::LeftButton);
    shell.settle();
    // The keyboard opens as a BottomSheet route over the dialog; closeTop then removes only the
    // keyboard.
    QCOMPARE(shell.navigator->topRoute()->kind, platform::ui::RouteKind::BottomSheet);
    closeTop(shell);
    typeInto(screen, QStringLiteral("1"), QStringLiteral("4321"));
    QCOMPARE(dialog->codField()->text(), QStringLiteral("1"));
    QCOMPARE(dialog->senhaField()->text(), QStringLiteral("4321"));
    // The password field masks what the shared controller holds.
    QCOMPARE(dialog->senhaField()->echoMode(), QLineEdit::Password);
    QTest::mouseClick(dialog->cancelarButton(), Qt::LeftButton);
    QTRY_COMPARE(top(shell), static_cast<QWidget *>(screen));
    // The fields are cleared after the dialog closes, so this waits for it.
    QTRY_COMPARE(screen->codController().text(), QString());
    QCOMPARE(screen->senhaController().text(), QString());
    QVERIFY(!LoginModule::onBarcode);

    // A badge after the dialog closed no longer removes anything here.
    shell.scan(QStringLiteral("V0001"));
    QTest::qWait(200);
    // With the hook gone, a manager's badge is not handled by this screen, and no removal is sent.
    QCOMPARE(cancelBodies(), QStringList());

    // The next opening starts empty.
    CmdAuthDialog *again = openAuth(shell, screen, 0);
    QVERIFY(again);
    QCOMPARE(again->codField()->text(), QString());
    QCOMPARE(again->senhaField()->text(), QString());
}

void TestCmdRemoval::badgeSlotGoesWithTheWindow()
{
    // The window closes over the open dialog: the screen and its tasks end at once, and no badge
    // hook is left behind with no dialog to take it.
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 60, 3);
    QVERIFY(openAuth(shell, screen, 0));
    QVERIFY(LoginModule::onBarcode);
    // Destroying the window takes the screen and its open dialog with it.
    shell.window.reset();
    // Lets deferred teardown run before the hook is checked.
    QCoreApplication::processEvents();
    QVERIFY(!LoginModule::onBarcode);
}

void TestCmdRemoval::otherScansAreDropped()
{
    ShellWindow shell;
    Cmd_Screen *screen = open(shell, 60, 3);
    CmdAuthDialog *dialog = openAuth(shell, screen, 0);
    QVERIFY(dialog);
    platform::ConsoleCapture console;
    const size_t before = m_sim.requests().size();
    // A comanda card and a product barcode, neither a badge.
    shell.scan(QStringLiteral("C12"));
    shell.scan(QStringLiteral("7891234567895"));
    QTest::qWait(100);
    // Each ignored scan is logged once, sends no request, leaves the dialog on top and keeps
    // comanda 60 current.
    QCOMPARE(console.lines().filter(QStringLiteral("[Autorização] Leitura ignorada")).size(), 2);
    QCOMPARE(m_sim.requests().size(), before);
    QCOMPARE(top(shell), dialog);
    QCOMPARE(LocalCmd::numComanda, qint64(60));
}

void TestCmdRemoval::screenshots()
{
    // QUILLO_SHOTS_DIR is a path fixed when the test is built; mkpath creates it if it does not
    // exist.
    const QString dir = QStringLiteral(QUILLO_SHOTS_DIR);
    QDir().mkpath(dir);
    // One picture per mode. The shell is built anew in each pass, so the Bio setting is read when
    // that pass's dialog opens.
    for (const bool sBio : {false, true}) {
        HostConfig::sBio = sBio;
        ShellWindow shell;
        Cmd_Screen *screen = open(shell, 60, 3);
        CmdAuthDialog *dialog = openAuth(shell, screen, 0);
        QVERIFY(dialog);
        // Only the password mode gets employee 1's code and password typed in, since in Bio mode
        // those inputs are disabled.
        if (!sBio)
            typeInto(screen, QStringLiteral("1"), QStringLiteral("4321"));
        shell.settle();
        // The whole window is captured, dialog included, and a failed save fails the test.
        QVERIFY(shell.window->grab().save(dir + (sBio ? QStringLiteral("/cmd-auth-dialog-sbio.png") : QStringLiteral("/cmd-auth-dialog.png"))));
        closeTop(shell);
    }
}

// Unlike the badge test, this case needs a full GUI application, since it opens widgets and
// windows.
QTEST_MAIN(TestCmdRemoval)
#include "tst_cmd_removal.moc"
