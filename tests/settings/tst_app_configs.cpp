// The general settings page: each switch and its dependents written to "configs" at once, the
// two forms, the print-list menu from the simulator's lists, and the Bizerba-mode switch with its
// scale test and the start-up run again.

#include "settings_test_support.h"
#include "ui_test_support.h"

#include "BaseConfigs/host_config.h"
#include "Screens/Config/config_layout.h"
#include "Screens/app_configs_screen.h"
#include "core/services/bizerba_prefs.h"
#include "core/services/imp_service.h"
#include "data_test_support.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/ui/message_bar_host.h"
#include "storesimfixture.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// Q_OBJECT gives this empty widget its own class name. After a restart, bizerbaMode and
// restartWaitsOutTheDoubleTapGuard expect the navigator's only route to be named "FakeSplash", so
// the start-up run again is seen through this type.
class FakeSplash : public QWidget
{
    Q_OBJECT
};

namespace {

// The options each test starts from. The tests build their expected file from these defaults with
// one or two fields changed.
struct Options
{
    // Each field matches the HostConfig static of the same name. Every default is true here except
    // sBio and notShowKds, so one click on most switches turns an option off.
    bool taxa = true, usaTaxaServico = true, identificaVendedor = true, vendedorSempre = true;
    QString lista = QStringLiteral("1");
    bool sBio = false, impAtiva = true, bloqueDigit = true, notShowKds = false, loginCodBarras = true, nfcAtivo = true;

    // init calls Options().apply(), so every test begins with HostConfig at these defaults,
    // whatever the previous test clicked.
    void apply() const
    {
        HostConfig::taxa = taxa;
        HostConfig::usaTaxaServico = usaTaxaServico;
        HostConfig::identificaVendedor = identificaVendedor;
        HostConfig::vendedorSempre = vendedorSempre;
        HostConfig::lista = lista;
        HostConfig::sBio = sBio;
        HostConfig::impAtiva = impAtiva;
        HostConfig::bloqueDigit = bloqueDigit;
        HostConfig::notShowKds = notShowKds;
        HostConfig::loginCodBarras = loginCodBarras;
        HostConfig::nfcAtivo = nfcAtivo;
    }

    // The file as the terminal writes it, keys in their fixed order.
    QByteArray file() const
    {
        // Gives the bare JSON literals true and false, unquoted, as the page writes them.
        auto b = [](bool v) { return v ? "true" : "false"; };
        // QString::arg takes at most nine strings in one call, so this call fills %1 to %9 and the
        // second arg call fills the lowest placeholders left, %10 and %11. With the defaults the
        // result starts {"taxa":true,"usaTaxaServico":true,... and has "lista":"1".
        return QStringLiteral(R"({"taxa":%1,"usaTaxaServico":%2,"identificaVendedor":%3,"vendedorSempre":%4,"lista":"%5","sBio":%6,"impAtiva":%7,"bloqueDigit":%8,"notShowKds":%9,"loginCodBarras":%10,"nfcAtivo":%11})")
            .arg(b(taxa), b(usaTaxaServico), b(identificaVendedor), b(vendedorSempre), lista, b(sBio), b(impAtiva),
                 b(bloqueDigit), b(notShowKds))
            .arg(b(loginCodBarras), b(nfcAtivo))
            .toUtf8();
    }
};

// Short local name for settingstest::switchRowOf.
QWidget *row(AppConfigsScreen *page, const QString &label)
{
    return settingstest::switchRowOf(page, label);
}

// Short local name for settingstest::switchOf; null when the page has no row with that label.
config_layout::SettingsSwitch *toggleOf(AppConfigsScreen *page, const QString &label)
{
    return settingstest::switchOf(page, label);
}

// The text of the row's "switchNote" label, or an empty string when either the row or the note is
// absent.
QString noteOf(AppConfigsScreen *page, const QString &label)
{
    QWidget *r = row(page, label);
    auto *note = r ? r->findChild<QLabel *>(QStringLiteral("switchNote")) : nullptr;
    return note ? note->text() : QString();
}

// Unlike checkPageShown, hidden cards count too, and they come in findChildren order rather than
// by position on screen.
QStringList cardTitles(AppConfigsScreen *page)
{
    QStringList titles;
    for (QWidget *card : page->body()->findChildren<QWidget *>(QStringLiteral("sectionCard")))
        titles << card->accessibleName();
    return titles;
}

// Searches only the scrolling body. Null until the page has built the print-list menu.
QComboBox *listMenu(AppConfigsScreen *page)
{
    return page->body()->findChild<QComboBox *>(QStringLiteral("printListMenu"));
}

// The menu's item texts, in index order.
QStringList entries(QComboBox *menu)
{
    QStringList texts;
    for (int i = 0; i < menu->count(); ++i)
        texts << menu->itemText(i);
    return texts;
}

// What the fakes of the scale and the host saw.
struct Host
{
    // Counts calls to fakeConnect, that is, scale tests started.
    int connects = 0;
    // The mode asked of each fakeSave call, in call order, whether or not the call then threw.
    QList<bool> saves;
    // What fakeConnect returns once its wait is over.
    bool scaleAnswers = true;
    // How long fakeConnect waits on platform::delay. At zero it does not wait at all.
    qint64 scaleMillis = 0;
    QString refusal;        // the host refuses the mode with this message
    QString failAfterStore; // the mode is stored, then a later step fails with this
    // The configs file as it was when fakeSave ran. It stays empty if the file did not exist then.
    QByteArray configsAtSave;
};

// The fakes have no test object to capture, so they reach the current test's Host through this
// pointer. init points it at m_host.
Host *g_host = nullptr;
// Set once in initTestCase to configs.json in the documents folder, the file the page writes and
// the tests read back.
QString g_configsPath;

// Counts the call, waits scaleMillis only when it is positive, then reports scaleAnswers as the
// scale test's result.
QCoro::Task<bool> fakeConnect()
{
    ++g_host->connects;
    if (g_host->scaleMillis > 0)
        co_await platform::delay(g_host->scaleMillis);
    co_return g_host->scaleAnswers;
}

// Order matters here. The call is recorded and the file snapshotted first. A refusal throws before
// isBizerba changes, while failAfterStore throws only after isBizerba already holds the new mode,
// which is why that case still restarts.
QCoro::Task<> fakeSave(bool enabled)
{
    g_host->saves << enabled;
    // If the file cannot be opened, configsAtSave keeps whatever it held before.
    QFile file(g_configsPath);
    if (file.open(QIODevice::ReadOnly))
        g_host->configsAtSave = file.readAll();
    if (!g_host->refusal.isEmpty())
        throw platform::AppError(g_host->refusal);
    isBizerba = enabled;
    if (!g_host->failAfterStore.isEmpty())
        throw platform::AppError(g_host->failAfterStore);
    co_return;
}

} // namespace

class TestAppConfigs : public QObject
{
    Q_OBJECT

private slots:
    // Settings run once for the whole suite: preferences go to a temporary folder and the
    // documents folder is a temporary directory.
    void initTestCase()
    {
        datatest::isolatePreferences(m_support);
        qputenv("QUILLO_DOCUMENTS_DIR", m_documents.path().toUtf8());
        // Points the version service at a local address, so the version lookup the page makes
        // never reaches a real service.
        qputenv("QUILLO_VERSION_SERVICE_HOST", "127.0.0.1:1");
        g_configsPath = m_documents.filePath(QStringLiteral("configs.json"));
        // The store simulator answers the page's server calls, including func_GetListaImpressao.
        QVERIFY(m_sim.start());
        // The seams swap in the fake scale test, the fake mode store and a splash that is just a
        // FakeSplash. They are installed once and reach each test's state through g_host.
        AppConfigsSeams seams;
        seams.connectBizerba = fakeConnect;
        seams.saveBizerbaMode = fakeSave;
        seams.makeSplash = [] { return static_cast<QWidget *>(new FakeSplash); };
        AppConfigsScreen::setSeams(std::move(seams));
    }

    // Per-test reset: simulator data, Bizerba mode, default options, no configs file and a fresh
    // Host.
    void init()
    {
        datatest::pointAt(m_sim);
        QVERIFY(m_sim.reset());
        isBizerba = false;
        Options().apply();
        // Removing the file means a test reads only what its own clicks wrote.
        QFile::remove(g_configsPath);
        m_host = Host();
        g_host = &m_host;
        // failedWriteGoesToTheConsoleOnly and localOptionsUnwritableStoresNoMode point the
        // documents folder at a plain file. This puts it back.
        qputenv("QUILLO_DOCUMENTS_DIR", m_documents.path().toUtf8());
    }

    // Each row gives a switch label, whether it sits on the advanced form, and the whole file
    // expected after one click. A row that changes two fields checks that the dependent option is
    // written in the same save. For example, turning the seller off also writes vendedorSempre
    // false.
    void switchesWriteTheFile_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("advanced");
        QTest::addColumn<QByteArray>("expected");
        // Starts from the defaults and applies the row's change, so each expected file differs
        // from the default file only in the named fields.
        auto with = [](auto change) {
            Options options;
            change(options);
            return options.file();
        };
        QTest::newRow("seller off takes 'always' along") << "Identifica o vendedor?" << false
                                                         << with([](Options &x) { x.identificaVendedor = false; x.vendedorSempre = false; });
        QTest::newRow("seller always") << "Identifica o vendedor sempre?" << false << with([](Options &x) { x.vendedorSempre = false; });
        QTest::newRow("kds") << QString::fromUtf8("Não exibir no KDS?") << false << with([](Options &x) { x.notShowKds = true; });
        QTest::newRow("fee off takes the automatic fee along") << QString::fromUtf8("Habilitar taxa de serviço?") << false
                                                               << with([](Options &x) { x.usaTaxaServico = false; x.taxa = false; });
        QTest::newRow("automatic fee") << QString::fromUtf8("Taxa de acréscimo automática?") << false << with([](Options &x) { x.taxa = false; });
        QTest::newRow("printing") << QString::fromUtf8("Impressão ativa?") << false << with([](Options &x) { x.impAtiva = false; });
        QTest::newRow("typed comandas") << "Bloqueia comanda digitada?" << true << with([](Options &x) { x.bloqueDigit = false; });
        QTest::newRow("fingerprint only turns badges off") << QString::fromUtf8("Somente autenticação biométrica?") << true
                                                           << with([](Options &x) { x.sBio = true; x.loginCodBarras = false; });
        QTest::newRow("badges") << QString::fromUtf8("Identifica vendedor por código de barras") << true << with([](Options &x) { x.loginCodBarras = false; });
        QTest::newRow("nfc") << "Habilitar leitura de NFC?" << true << with([](Options &x) { x.nfcAtivo = false; });
    }

    // One click on the labelled switch, starting from the defaults, must leave the file exactly as
    // the row expects, byte for byte, so key order and spacing count.
    void switchesWriteTheFile()
    {
        QFETCH(QString, label);
        QFETCH(bool, advanced);
        QFETCH(QByteArray, expected);
        UiFixture ui;
        auto *page = new AppConfigsScreen(advanced);
        watch(Navigation::slidePush(ui.home, page));
        config_layout::SettingsSwitch *toggle = toggleOf(page, label);
        QVERIFY2(toggle, qPrintable(label));
        // A disabled switch would not take the click, and the file would not match.
        QVERIFY(toggle->isEnabled());
        toggle->click();
        QFile file(g_configsPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), expected);
        // The page shows the new value at once.
        QCOMPARE(toggleOf(page, label)->isChecked(), !toggle->isChecked());
    }

    // Checks which rows each form has, the copy button, and how turning an option off disables its
    // dependent switch and shows its note.
    void formsAndDependents()
    {
        UiFixture ui;
        auto *page = new AppConfigsScreen(false);
        watch(Navigation::slidePush(ui.home, page));
        // These four rows exist only on the advanced form. On the basic form row() must find none
        // of them.
        const QStringList advancedOnly{QStringLiteral("Bloqueia comanda digitada?"), QString::fromUtf8("Somente autenticação biométrica?"),
                                       QString::fromUtf8("Identifica vendedor por código de barras"), QStringLiteral("Habilitar leitura de NFC?")};
        for (const QString &label : advancedOnly)
            QVERIFY2(!row(page, label), qPrintable(label));
        QCOMPARE(cardTitles(page), (QStringList{QStringLiteral("Dispositivo"), QString::fromUtf8("Impressão"),
                                                QStringLiteral("Funcionalidades"), QString::fromUtf8("Balança")}));

        // The device id goes to the clipboard as shown.
        HostConfig::deviceId = QStringLiteral("7F3A-21C9-0B44");
        // The two KDS clicks cancel each other out, so notShowKds is back at its default. The
        // copied text must still equal the id set just above, even though the page was built
        // before the id was set.
        toggleOf(page, QString::fromUtf8("Não exibir no KDS?"))->click();
        toggleOf(page, QString::fromUtf8("Não exibir no KDS?"))->click();
        page->body()->findChild<QAbstractButton *>(QStringLiteral("copyButton"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("7F3A-21C9-0B44"));

        // Turning the seller off clears "always" too. That switch is disabled, and its note names
        // the option it needs.
        toggleOf(page, QStringLiteral("Identifica o vendedor?"))->click();
        QVERIFY(!HostConfig::identificaVendedor && !HostConfig::vendedorSempre);
        QVERIFY(!toggleOf(page, QStringLiteral("Identifica o vendedor sempre?"))->isEnabled());
        QCOMPARE(noteOf(page, QStringLiteral("Identifica o vendedor sempre?")),
                 QStringLiteral("Esta opção requer que \"Identifica o vendedor\" esteja habilitada."));
        // With the service fee off, the automatic fee switch is both disabled and unchecked.
        toggleOf(page, QString::fromUtf8("Habilitar taxa de serviço?"))->click();
        QVERIFY(!toggleOf(page, QString::fromUtf8("Taxa de acréscimo automática?"))->isEnabled());
        QVERIFY(!toggleOf(page, QString::fromUtf8("Taxa de acréscimo automática?"))->isChecked());

        // Printing off: the list menu cannot be opened.
        toggleOf(page, QString::fromUtf8("Impressão ativa?"))->click();
        QVERIFY(!listMenu(page)->isEnabled());

        auto *advancedPage = new AppConfigsScreen(true);
        // Moving the fake clock 700 ms on lets the second slidePush through the double-tap guard.
        // restartWaitsOutTheDoubleTapGuard waits out the same span in 100 ms steps.
        ui.clock.advance(700);
        watch(Navigation::slidePush(page, advancedPage));
        for (const QString &label : advancedOnly)
            QVERIFY2(row(advancedPage, label), qPrintable(label));
        QVERIFY(cardTitles(advancedPage).contains(QStringLiteral("NFC / Comandas")));
        // Fingerprint-only disables and unchecks the badge switch, and adds a note that explains
        // why.
        toggleOf(advancedPage, QString::fromUtf8("Somente autenticação biométrica?"))->click();
        QVERIFY(!toggleOf(advancedPage, QString::fromUtf8("Identifica vendedor por código de barras"))->isEnabled());
        QVERIFY(!toggleOf(advancedPage, QString::fromUtf8("Identifica vendedor por código de barras"))->isChecked());
        QVERIFY(noteOf(advancedPage, QString::fromUtf8("Identifica vendedor por código de barras")).startsWith(QString::fromUtf8("A identificação por código de barras")));
        // The NFC link button is enabled only while NFC reading is on. It is looked up again after
        // the click.
        auto *link = advancedPage->body()->findChild<QPushButton *>(QStringLiteral("nfcLinkButton"));
        QVERIFY(link->isEnabled());
        toggleOf(advancedPage, QStringLiteral("Habilitar leitura de NFC?"))->click();
        QVERIFY(!advancedPage->body()->findChild<QPushButton *>(QStringLiteral("nfcLinkButton"))->isEnabled());
    }

    // The documents folder is made a plain file, so configs.json cannot be created under it. The
    // option still changes in HostConfig, and the failure shows up only as a console line.
    void failedWriteGoesToTheConsoleOnly()
    {
        QTemporaryDir parent;
        const QString blocked = parent.filePath(QStringLiteral("not-a-folder"));
        QFile plain(blocked);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // Set before the page is built. init restores the folder for the next test.
        qputenv("QUILLO_DOCUMENTS_DIR", blocked.toUtf8());
        UiFixture ui;
        auto *page = new AppConfigsScreen(false);
        watch(Navigation::slidePush(ui.home, page));
        platform::ConsoleCapture console;
        toggleOf(page, QString::fromUtf8("Não exibir no KDS?"))->click();
        QVERIFY(HostConfig::notShowKds);
        QVERIFY(console.lines().join('\n').contains(QStringLiteral("[Configs] Falha ao gravar configs: ")));
    }

    // body is the simulator's answer to the list fetch, lista is HostConfig::lista before the page
    // opens, shown is the menu's entries, chosen its current index, and posts the expected count
    // of func_PostListaImpressao requests.
    void printLists_data()
    {
        QTest::addColumn<QByteArray>("body"); // empty: the seed's lists
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("lista");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("posts");
        // With no fault the seed's one list, GERAL, is shown. Saved code "1" selects it, while
        // code "7" matches nothing and leaves index -1.
        QTest::newRow("match") << QByteArray() << 200 << "1" << QStringList{"GERAL"} << 0 << 0;
        QTest::newRow("none chosen") << QByteArray() << 200 << "7" << QStringList{"GERAL"} << -1 << 0;
        // An empty description is shown as "sem listas".
        QTest::newRow("sem listas") << QByteArray(R"([{"COD_LISTA":"1","DESCRICAO":"GERAL","CHK_ATIVO":"T"},{"COD_LISTA":"2","DESCRICAO":"","CHK_ATIVO":"T"}])")
                                    << 200 << "2" << QStringList{"GERAL", "sem listas"} << 1 << 0;
        // Rows with an empty code or the code "1/2" are left out of the menu, so only C remains,
        // at index 0.
        QTest::newRow("unusable codes skipped") << QByteArray(R"([{"COD_LISTA":"","DESCRICAO":"A","CHK_ATIVO":"T"},{"COD_LISTA":"1/2","DESCRICAO":"B","CHK_ATIVO":"T"},{"COD_LISTA":"3","DESCRICAO":"C","CHK_ATIVO":"T"}])")
                                                << 200 << "3" << QStringList{"C"} << 0 << 0;
        // An empty list on the server makes the page post once and push a notice over itself.
        QTest::newRow("none on the server") << QByteArray("[]") << 200 << "1" << QStringList{} << -1 << 1;
        // A 500 error page and an array of numbers both end with an empty menu and a console line
        // instead.
        QTest::newRow("html error page") << QByteArray("<html>erro</html>") << 500 << "1" << QStringList{} << -1 << 0;
        QTest::newRow("not rows") << QByteArray("[1,2]") << 200 << "1" << QStringList{} << -1 << 0;
    }

    void printLists()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, lista);
        QFETCH(QStringList, shown);
        QFETCH(int, chosen);
        QFETCH(int, posts);
        // With an empty body the status column is not used and the seed's lists answer.
        if (!body.isEmpty()) {
            StoreSimFault fault;
            fault.status = status;
            fault.body = body;
            QVERIFY(m_sim.setFault(QStringLiteral("func_GetListaImpressao"), fault));
        }
        HostConfig::lista = lista;
        platform::ConsoleCapture console;
        UiFixture ui;
        auto *page = new AppConfigsScreen(false);
        watch(Navigation::slidePush(ui.home, page));
        // Counts the simulator's recorded requests whose path contains the function name.
        auto requestsOf = [this](const char *function) {
            int n = 0;
            for (const auto &entry : m_sim.requests())
                if (QString::fromStdString(entry["path"].get<std::string>()).contains(QLatin1String(function)))
                    ++n;
            return n;
        };
        // The page must fetch the lists exactly once.
        QTRY_VERIFY(requestsOf("func_GetListaImpressao") == 1);
        // Each case is waited for in its own way: the notice at depth 3, which must be popped, the
        // menu filling up, or the console line.
        if (posts) {
            QTRY_COMPARE(ui.navigator->depth(), 3); // the notice over the page
            QCOMPARE(requestsOf("func_PostListaImpressao"), 1);
            ui.navigator->pop();
        } else if (!shown.isEmpty()) {
            QTRY_COMPARE(listMenu(page)->count(), int(shown.size()));
        } else {
            QTRY_VERIFY(console.lines().join('\n').contains(QStringLiteral("[Configs] Falha ao ler as listas de impressão: ")));
        }
        // Checked again for every case, so the cases that should not post really sent no post.
        QCOMPARE(requestsOf("func_PostListaImpressao"), posts);
        QCOMPARE(entries(listMenu(page)), shown);
        QCOMPARE(listMenu(page)->currentIndex(), chosen);
    }

    // Choosing the second of two server lists stores its code in HostConfig and writes the file
    // with only lista changed from the defaults.
    void choosingAListSavesIt()
    {
        StoreSimFault fault;
        fault.body = QByteArray(R"([{"COD_LISTA":"1","DESCRICAO":"GERAL","CHK_ATIVO":"T"},{"COD_LISTA":"4","DESCRICAO":"BAR","CHK_ATIVO":"T"}])");
        QVERIFY(m_sim.setFault(QStringLiteral("func_GetListaImpressao"), fault));
        UiFixture ui;
        auto *page = new AppConfigsScreen(false);
        watch(Navigation::slidePush(ui.home, page));
        QTRY_COMPARE(listMenu(page)->count(), 2);
        QComboBox *menu = listMenu(page);
        // setCurrentIndex alone does not emit QComboBox::activated, which is the signal for a
        // user's choice. The test therefore emits it by hand, as a tap would.
        menu->setCurrentIndex(1);
        emit menu->activated(1);
        QCOMPARE(HostConfig::lista, QStringLiteral("4"));
        Options expected;
        expected.lista = QStringLiteral("4");
        QFile file(g_configsPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), expected.file());
        QCOMPARE(listMenu(page)->currentIndex(), 1);
    }

    // answer is the dialog button clicked, or "outside" for popping the dialog. connects and saves
    // are the expected fake calls, restarted is whether only the splash remains, and bar is the
    // message bar text expected at the end.
    void bizerbaMode_data()
    {
        QTest::addColumn<bool>("startOn");
        QTest::addColumn<QString>("answer"); // "Confirmar", "Cancelar" or "outside"
        QTest::addColumn<bool>("scaleAnswers");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("failAfterStore");
        QTest::addColumn<int>("connects");
        QTest::addColumn<int>("saves");
        QTest::addColumn<bool>("restarted");
        QTest::addColumn<QString>("bar");
        // From off, a scale that answers leads to one test, one save and the restart.
        QTest::newRow("on") << false << "Confirmar" << true << "" << "" << 1 << 1 << true << "";
        // A scale that does not answer stops before any save, and the mode stays off.
        QTest::newRow("on, no scale") << false << "Confirmar" << false << "" << "" << 1 << 0 << false
                                      << QString::fromUtf8("Balança Bizerba não encontrada neste equipamento. O modo Bizerba continua desativado.");
        QTest::newRow("cancel") << false << "Cancelar" << true << "" << "" << 0 << 0 << false << "";
        QTest::newRow("tap outside") << false << "outside" << true << "" << "" << 0 << 0 << false << "";
        // Turning the mode off saves without running a scale test, so scaleAnswers false does not
        // matter here.
        QTest::newRow("off needs no scale") << true << "Confirmar" << false << "" << "" << 0 << 1 << true << "";
        // The host's refusal is shown in the bar after the fixed prefix, and the page stays
        // without a restart.
        QTest::newRow("host refuses") << false << "Confirmar" << true << "Falha ao gravar modo Bizerba no registro" << "" << 1 << 1 << false
                                      << QString::fromUtf8("Não foi possível alterar o modo Bizerba: Falha ao gravar modo Bizerba no registro");
        // The mode was stored before the later failure, so the restart still happens, and the
        // failure goes to the console.
        QTest::newRow("stored, then a step fails: restart") << false << "Confirmar" << true << "" << "janela" << 1 << 1 << true << "";
    }

    // Walks one answer to the mode dialog through the scale test, the save and the restart, as
    // each row expects.
    void bizerbaMode()
    {
        QFETCH(bool, startOn);
        QFETCH(QString, answer);
        QFETCH(bool, scaleAnswers);
        QFETCH(QString, refusal);
        QFETCH(QString, failAfterStore);
        QFETCH(int, connects);
        QFETCH(int, saves);
        QFETCH(bool, restarted);
        QFETCH(QString, bar);
        isBizerba = startOn;
        m_host.scaleAnswers = scaleAnswers;
        m_host.refusal = refusal;
        m_host.failAfterStore = failAfterStore;
        // 300 ms of fake scale test keeps the "Verificando" bar up long enough to be seen, and is
        // released by the 300 ms clock advance below.
        m_host.scaleMillis = 300;
        UiFixture ui;
        // The bar host sits on the window itself, so it outlives the page and still shows messages
        // after it.
        auto *messages = new platform::ui::MessageBarHost(ui.window.get());
        auto *page = new AppConfigsScreen(false);
        watch(Navigation::slidePush(ui.home, page));
        // Moves the fake clock past the double-tap guard so the dialog push is let through.
        ui.clock.advance(700);
        platform::ConsoleCapture console;

        // Clicking does not flip the switch. It asks first through a dialog pushed above the page.
        toggleOf(page, QString::fromUtf8("É Bizerba?"))->click();
        QCOMPARE(toggleOf(page, QString::fromUtf8("É Bizerba?"))->isChecked(), startOn); // shows the mode until the restart
        QTRY_COMPARE(ui.navigator->depth(), 3);
        auto *dialogTitle = ui.window->findChild<QLabel *>(QStringLiteral("titleDialogText"));
        QCOMPARE(dialogTitle->text(), startOn ? QStringLiteral("Desativar modo Bizerba") : QStringLiteral("Ativar modo Bizerba"));
        // Popping the dialog stands for a tap outside it. It must act like Cancelar.
        if (answer == QLatin1String("outside"))
            ui.navigator->pop();
        else
            ui.window->findChild<QPushButton *>(answer)->click();
        QTRY_VERIFY(ui.navigator->depth() <= 2);
        // Only a scale test puts this text in the bar. Cancelling and turning the mode off never
        // show it.
        if (connects)
            QTRY_COMPARE(messages->currentText(), QStringLiteral("Verificando balança Bizerba..."));
        ui.clock.advance(300);
        // The scale test's answer comes back to the page on a later turn of the event loop.
        QTRY_COMPARE(m_host.saves.size(), saves);
        QCOMPARE(m_host.connects, connects);
        if (saves) {
            // The save asks for the opposite of the starting mode.
            QCOMPARE(m_host.saves.front(), !startOn);
            // The start-up that follows reads this visit's options.
            QCOMPARE(m_host.configsAtSave, Options().file());
        }
        // After a restart only the splash is left, at depth 1. Otherwise the page stays above
        // home, at depth 2.
        QTRY_COMPARE(ui.navigator->depth(), restarted ? 1 : 2);
        if (restarted)
            QCOMPARE(ui.navigator->routeNames(), QStringList{QStringLiteral("FakeSplash")});
        if (!bar.isEmpty())
            QTRY_COMPARE(messages->currentText(), bar);
        if (!failAfterStore.isEmpty())
            QVERIFY(console.lines().join('\n').contains(failAfterStore));
    }

    // Starting with the mode on means confirming needs no scale test, so the save comes straight
    // after the click.
    void restartWaitsOutTheDoubleTapGuard()
    {
        isBizerba = true;
        UiFixture ui;
        auto *page = new AppConfigsScreen(false);
        watch(Navigation::slidePush(ui.home, page));
        ui.clock.advance(700);
        toggleOf(page, QString::fromUtf8("É Bizerba?"))->click();
        QTRY_COMPARE(ui.navigator->depth(), 3);
        // A push just before the answer: the restart's own push falls inside the guard.
        (void)Navigation::claimPush();
        ui.window->findChild<QPushButton *>(QStringLiteral("Confirmar"))->click();
        QTRY_COMPARE(m_host.saves.size(), 1);
        // The save is done, but the splash push is held back while the guard from the earlier
        // claim is still running.
        QCOMPARE(ui.navigator->depth(), 2);
        // Seven 100 ms steps, 700 ms in all, carry the fake clock past the guard. Only then is the
        // splash shown.
        for (int i = 0; i < 7; ++i)
            ui.clock.advance(100);
        QTRY_COMPARE(ui.navigator->routeNames(), QStringList{QStringLiteral("FakeSplash")});
    }

    // The options file has to be written before the mode can be stored. When that write fails, the
    // bar reports it, fakeSave is never called and the page stays.
    void localOptionsUnwritableStoresNoMode()
    {
        isBizerba = true;
        QTemporaryDir parent;
        const QString blocked = parent.filePath(QStringLiteral("not-a-folder"));
        QFile plain(blocked);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        UiFixture ui;
        auto *messages = new platform::ui::MessageBarHost(ui.window.get());
        auto *page = new AppConfigsScreen(false);
        watch(Navigation::slidePush(ui.home, page));
        ui.clock.advance(700);
        // Changed only after the page is built, so the page opens normally and the failure comes
        // at the write on Confirmar.
        qputenv("QUILLO_DOCUMENTS_DIR", blocked.toUtf8());
        toggleOf(page, QString::fromUtf8("É Bizerba?"))->click();
        QTRY_COMPARE(ui.navigator->depth(), 3);
        ui.window->findChild<QPushButton *>(QStringLiteral("Confirmar"))->click();
        QTRY_VERIFY(messages->currentText().startsWith(QString::fromUtf8("Não foi possível gravar as configurações locais: ")));
        QCOMPARE(m_host.saves.size(), 0);
        QCOMPARE(ui.navigator->depth(), 2);
    }

    // Closing the page while the scale test is still waiting must drop its result: no save and no
    // restart.
    void pageClosedDuringTheScaleTest()
    {
        // 1000 ms keeps the fake test waiting until after the pop. The clock advance below then
        // lets it finish.
        m_host.scaleMillis = 1000;
        UiFixture ui;
        auto *page = new AppConfigsScreen(false);
        watch(Navigation::slidePush(ui.home, page));
        ui.clock.advance(700);
        toggleOf(page, QString::fromUtf8("É Bizerba?"))->click();
        QTRY_COMPARE(ui.navigator->depth(), 3);
        ui.window->findChild<QPushButton *>(QStringLiteral("Confirmar"))->click();
        QTRY_COMPARE(ui.navigator->depth(), 2);
        // The scale test is under way when the page goes.
        QTRY_COMPARE(m_host.connects, 1);
        ui.navigator->pop();
        ui.clock.advance(1000);
        // The test's answer, had the page still been there, would come a few turns later.
        QTest::qWait(20);
        QCOMPARE(m_host.connects, 1);
        QCOMPARE(m_host.saves.size(), 0);
        // Only home remains. A late restart would have added the splash.
        QCOMPARE(ui.navigator->depth(), 1);
    }

    // Each form as a picture, checked on the picture: the bar, the sections of that form in their
    // order, whole across the page, their titles shown.
    void screenshots_data()
    {
        // Each row sets the form, the Bizerba mode, the window size and the section titles
        // expected from top to bottom.
        QTest::addColumn<bool>("advanced");
        QTest::addColumn<bool>("bizerba");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("sections");
        const QString balanca = QString::fromUtf8("Balança");
        const QString impressao = QString::fromUtf8("Impressão");
        const QStringList plain{"Dispositivo", impressao, "Funcionalidades", balanca};
        // The same basic form at two window sizes. The cards must fit the width at either size.
        QTest::newRow("general-1280x799") << false << false << QSize(1280, 799) << plain;
        QTest::newRow("general-800x480") << false << false << QSize(800, 480) << plain;
        QTest::newRow("general-advanced-1280x799")
            << true << false << QSize(1280, 799) << QStringList{"Dispositivo", impressao, "NFC / Comandas", "Funcionalidades", balanca};
        // With Bizerba mode on, the basic form gains the second-screen and label sections.
        QTest::newRow("general-bizerba-1280x799")
            << false << true << QSize(1280, 799)
            << QStringList{"Dispositivo", "Segunda tela (cliente)", "Etiqueta (Bizerba)", impressao, "Funcionalidades", balanca};
    }

    void screenshots()
    {
        QFETCH(bool, advanced);
        QFETCH(bool, bizerba);
        QFETCH(QSize, size);
        QFETCH(QStringList, sections);
        // Set before the page is built, because the mode decides which sections the page has.
        isBizerba = bizerba;
        // A fixed id keeps the Dispositivo card the same in every picture.
        HostConfig::deviceId = QStringLiteral("7F3A-21C9-0B44");
        UiFixture ui;
        ui.window->resize(size);
        auto *page = new AppConfigsScreen(advanced);
        watch(Navigation::slidePush(ui.home, page));
        // Waits for the seed's one list and for the version to load, so the picture shows a
        // settled page.
        QTRY_COMPARE(listMenu(page)->count(), 1);
        QTRY_VERIFY(page->versao() != QLatin1String("Carregando..."));
        // Widgets waiting in deleteLater are deleted now, and the layout catches up, before the
        // grab.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        const QImage picture = ui.window->grab().toImage();
        QDir().mkpath(QStringLiteral(QUILLO_SHOTS_DIR));
        // Each picture is saved as a PNG named after its data row.
        QVERIFY(picture.save(QStringLiteral(QUILLO_SHOTS_DIR "/") + QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png")));
        settingstest::checkPageShown(ui.window.get(), page, picture, sections);
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("versionChip"))->text(), page->versao());
    }

private:
    // Holds the isolated preferences for the whole run.
    QTemporaryDir m_support;
    // The documents folder. The configs file is written here unless a test blocks it.
    QTemporaryDir m_documents;
    StoreSimFixture m_sim;
    Host m_host;
};

// QTEST_MAIN builds a full application, which the widgets and the clipboard need.
QTEST_MAIN(TestAppConfigs)
#include "tst_app_configs.moc"
