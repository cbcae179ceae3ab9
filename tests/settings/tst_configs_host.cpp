// The general page in Bizerba mode against the host's real "bizerba" dispatcher on an in-process
// messenger: the mode switch (scale test, host settings store, restart), the customer-screen card
// over the host's monitors and settings, and the label card over the OPOS stand-in's printer.
// Two offscreen screens: the primary one and "DISPLAY2" for the customer.

#include "bizerba_test_support.h"
#include "settings_test_support.h"
#include "ui_test_support.h"

#include "BaseConfigs/host_config.h"
#include "Screens/Config/config_layout.h"
#include "Screens/app_configs_screen.h"
#include "Screens/config_options.h"
#include "core/services/nfc_listener_service.h"
#include "ball/ball_prefs.h"
#include "ball/bizerba_ball.h"
#include "core/services/bizerba_prefs.h"
#include "platform/preferences.h"
#include "platform/ui/message_bar_host.h"
#include "secondscreen.h"
#include "settings.h"
#include "win32/filedialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using engine::Value;

class FakeSplash : public QWidget
{
    Q_OBJECT
};

namespace {

// The calls that reach the host, in order; the real dispatcher answers them, except a method
// told to fail.
struct Recorder
{
    // Every call that reached the host end, in arrival order, including those answered with an
    // error.
    QList<engine::MethodCall> calls;
    // The one method name that gets an error reply instead of the dispatcher's answer.
    QString failing;
    // Listens on the host end of the in-process messenger under the dispatcher's channel name, so
    // the page's calls land here first.
    engine::MethodChannel channel;

    explicit Recorder(engine::BinaryMessenger *hostEnd)
        : channel(hostEnd, BizerbaChannelName)
    {
        // Each call is recorded before it is answered, so a call told to fail still shows in
        // methods(); the error reply with code "window" never reaches the real dispatcher, so the
        // host service behind that method never runs.
        channel.setMethodCallHandler([this](const engine::MethodCall &call, engine::MethodReply reply) {
            calls << call;
            if (call.method == failing)
                reply.error(QStringLiteral("window"), QStringLiteral("janela não aplicada"));
            else
                HandleBizerbaCall(call, reply);
        });
    }
    // Method names in call order with duplicates kept, so a comparison checks both the order and
    // the count of calls.
    QStringList methods() const
    {
        QStringList out;
        for (const auto &c : calls)
            out << c.method;
        return out;
    }
    // The arguments of each call to `method`, in order; the list is empty when the method was
    // never called, so callers check methods() before taking first().
    QList<Value> argumentsOf(const QString &method) const
    {
        QList<Value> out;
        for (const auto &c : calls)
            if (c.method == method)
                out << c.arguments;
        return out;
    }
};

// File picker installed through SetFilePicker: it hands back `answer` whatever the caption or
// filter, and counts each time the page opens the dialog.
struct Picker : FilePicker
{
    QString answer;
    // Lets a test wait until the dialog was opened before checking what the page sent afterwards.
    int asked = 0;
    QString getOpenFileName(QWidget *, const QString &, const QString &) override
    {
        ++asked;
        return answer;
    }
};

using settingstest::switchOf;
using settingstest::switchRowOf;

QString fieldValue(AppConfigsScreen *page, const QString &label)
{
    for (QWidget *field : page->body()->findChildren<QWidget *>(QStringLiteral("infoField")))
        if (field->accessibleName() == label)
            return field->findChild<QLabel *>(QStringLiteral("infoValue"))->text();
    return QStringLiteral("<none>");
}

// Searches only the page body, by object name; a null result is how the tests check that a button
// is hidden, as removeVideo is before a video is chosen.
QPushButton *button(AppConfigsScreen *page, const char *name)
{
    return page->body()->findChild<QPushButton *>(QString::fromLatin1(name));
}

// These flags are process-wide and outlive a test, so they are reset both before and after each
// test, and a row cannot hand its mode or scale state to the next one.
void resetStatics()
{
    isBizerba = false;
    BizerbaBall::connected = false;
    BizerbaBall::comClassMissing = false;
    BizerbaBall::peso.clear();
    BallPrefs::ballOn = false;
}

// Counts lines that contain `text` anywhere, so a field prefix matches whatever follows it on the
// line.
int countContaining(const QStringList &lines, const QString &text)
{
    return int(std::count_if(lines.begin(), lines.end(), [&](const QString &l) { return l.contains(text); }));
}

} // namespace

// Each test builds its own host and UI fixtures, so nothing recorded by one test carries over to
// another.
class TestConfigsHost : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any page exists, so every page built later reads these values.
    void initTestCase()
    {
        qputenv("QUILLO_DOCUMENTS_DIR", m_documents.path().toUtf8());
        qputenv("QUILLO_VERSION_SERVICE_HOST", "127.0.0.1:1");
        HostConfig::hostname = QStringLiteral("127.0.0.1:1");
        HostConfig::deviceId = QStringLiteral("7F3A-21C9-0B44");
        // The real start-up would run everything again; the stack is what these tests look at.
        AppConfigsSeams seams;
        // A restart pushes this splash instead of running the real start-up, and its class name
        // becomes the only route name that bizerbaMode expects afterwards.
        seams.makeSplash = [] { return static_cast<QWidget *>(new FakeSplash); };
        AppConfigsScreen::setSeams(seams);
        // A readable file in the documents folder for the video dialog to return; its contents are
        // never played.
        m_video = m_documents.filePath(QStringLiteral("clip.mp4"));
        QFile clip(m_video);
        QVERIFY(clip.open(QIODevice::WriteOnly));
        clip.write("a clip");
    }

    void init() { resetStatics(); }
    // The picker belongs to the test that installed it and dies with it, so it is uninstalled
    // before the next test can reach it.
    void cleanup()
    {
        SetFilePicker(nullptr);
        resetStatics();
    }

    void bizerbaMode_data();
    void bizerbaMode();
    void bizerbaModeWithoutAHost();
    void customerScreenCard();
    void customerScreenWithoutTheWindow();
    void labelCard_data();
    void labelCard();

private:
    QTemporaryDir m_documents;
    QString m_video;
};

// Each row gives the starting mode, the host set-up, the exact calls expected from the switch, and
// what the host store, the stack and the message bar show afterwards.
void TestConfigsHost::bizerbaMode_data()
{
    QTest::addColumn<bool>("startOn");
    QTest::addColumn<bool>("scale");         // the OPOS stand-in is registered
    QTest::addColumn<bool>("unwritable");    // the host's settings store cannot be written
    QTest::addColumn<QString>("failing");    // a host call that answers an error
    QTest::addColumn<QStringList>("methods");
    QTest::addColumn<bool>("stored");        // the host's "Bizerba" value afterwards
    QTest::addColumn<bool>("restarted");
    QTest::addColumn<QString>("bar");
    // The full sequence of a switch that succeeds: the scale is checked, the mode is stored, the
    // host disconnects, then the window mode is applied.
    const QStringList on{"scaleConnect", "setBizerbaMode", "disconnect", "applyWindowMode"};
    QTest::newRow("on") << false << true << false << "" << on << true << true << "";
    QTest::newRow("on, no scale control on this PC") << false << false << false << "" << QStringList{"scaleConnect"} << false << false
                                                     << QString::fromUtf8("Balança Bizerba não encontrada neste equipamento. O modo Bizerba continua desativado.");
    // Turning the mode off skips the scale check and goes straight to storing.
    QTest::newRow("off needs no scale") << true << false << false << ""
                                        << QStringList{"setBizerbaMode", "disconnect", "applyWindowMode"} << false << true << "";
    // setBizerbaMode is reached but cannot write the store, so no disconnect or window call
    // follows and the page stays open.
    QTest::newRow("host refuses the mode") << false << true << true << "" << QStringList{"scaleConnect", "setBizerbaMode"} << false << false
                                           << QString::fromUtf8("Não foi possível alterar o modo Bizerba: Falha ao gravar modo Bizerba no registro");
    // Only the window call fails; the mode is already stored, so the restart happens anyway.
    QTest::newRow("stored, window mode fails: restart all the same") << false << true << false << "applyWindowMode" << on << true << true << "";
}

void TestConfigsHost::bizerbaMode()
{
    QFETCH(bool, startOn);
    QFETCH(bool, scale);
    QFETCH(bool, unwritable);
    QFETCH(QString, failing);
    QFETCH(QStringList, methods);
    QFETCH(bool, stored);
    QFETCH(bool, restarted);
    QFETCH(QString, bar);

    BizerbaServices services;
    QList<bool> windowModes;
    // Keeps the `enabled` value of each window-mode request that reaches the host service.
    services.applyWindowMode = [&windowModes](QWidget *, bool enabled) { windowModes << enabled; };
    HostFixture host(std::move(services));
    Recorder recorder(host.messenger.hostEnd());
    recorder.failing = failing;
    std::optional<SimFixture> sim;
    if (scale)
        sim.emplace(QJsonObject{{"weights", QJsonArray{"0350"}}});
    // The host store and the in-process flag start out agreeing on the starting mode.
    QVERIFY(WriteBizerbaMode(startOn));
    isBizerba = startOn;

    UiFixture ui;
    // A message bar on the window, so the page's messages can be read back through currentText.
    auto *messages = new platform::ui::MessageBarHost(ui.window.get());
    // The page as the menu opens it: the menu's flag goes with the restart.
    auto *menu = new ConfigOptions;
    watch(Navigation::slidePush(ui.home, menu));
    ui.clock.advance(700);
    auto *page = new AppConfigsScreen(false);
    watch(Navigation::slidePush(menu, page));
    ui.clock.advance(700);
    QVERIFY(NfcListenerService::configAberta);
    // The switch's calls, without what the page loads on opening in Bizerba mode.
    auto flow = [&recorder] {
        QStringList out = recorder.methods();
        out.removeAll(QStringLiteral("secondScreenGetConfig"));
        out.removeAll(QStringLiteral("labelGetLayout"));
        return out;
    };

    // Captures console output, so the failing row can look for the error text at 447.
    platform::ConsoleCapture console;
    // The click opens a confirmation on top of home, menu and page, which makes a depth of 4.
    switchOf(page, QString::fromUtf8("É Bizerba?"))->click();
    QTRY_COMPARE(ui.navigator->depth(), 4);
    QTemporaryDir blocked;
    // The support directory is pointed below a plain file, where no directory can be made, so the
    // host's settings write fails; this is set only after the dialog is up and before Confirm is
    // pressed.
    if (unwritable) {
        QFile file(blocked.filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        qputenv("QUILLO_APP_SUPPORT_DIR", blocked.filePath(QStringLiteral("file/inner")).toUtf8());
    }
    ui.window->findChild<QPushButton *>(QStringLiteral("Confirmar"))->click();
    // A restart replaces the whole stack with the splash (depth 1); otherwise only the dialog
    // closes, back to the page at depth 3.
    QTRY_COMPARE(ui.navigator->depth(), restarted ? 1 : 3);
    // Host calls answer asynchronously, so the sequence is polled until it is complete.
    QTRY_COMPARE(flow(), methods);
    // Points the support directory back at the host folder before the stored value is read, which
    // also undoes the unwritable setting.
    qputenv("QUILLO_APP_SUPPORT_DIR", host.folder.path().toUtf8());

    QCOMPARE(ReadBizerbaMode(), stored);
    QCOMPARE(isBizerba, stored);
    // In the failing row the window call never reached the service, so the recorded modes are
    // compared only when no call was told to fail.
    if (methods.contains(QStringLiteral("applyWindowMode")) && failing.isEmpty())
        QCOMPARE(windowModes, QList<bool>{!startOn});
    // The mode sent to the host is the opposite of the starting one.
    if (methods.contains(QStringLiteral("setBizerbaMode")))
        QCOMPARE(recorder.argumentsOf(QStringLiteral("setBizerbaMode")).first().find(QStringLiteral("enabled")), Value(!startOn));
    // After a restart only the splash is left; the menu is deleted later, so the flag is polled
    // until it clears.
    if (restarted) {
        QCOMPARE(ui.navigator->routeNames(), QStringList{QStringLiteral("FakeSplash")});
        QTRY_VERIFY(!NfcListenerService::configAberta);
    } else {
        QCOMPARE(ui.navigator->routeNames(),
                 (QStringList{QStringLiteral("HomePage"), QStringLiteral("ConfigOptions"), QStringLiteral("AppConfigsScreen")}));
        QVERIFY(NfcListenerService::configAberta);
    }
    if (!bar.isEmpty())
        QTRY_COMPARE(messages->currentText(), bar);
    if (!failing.isEmpty())
        QVERIFY(console.anyContains(QString::fromUtf8("janela não aplicada")));
    // Switched off, the scale was not even asked.
    if (startOn)
        QVERIFY(!flow().contains(QStringLiteral("scaleConnect")));
}

// MissingHostFixture leaves no one to answer the channel, so the scale check fails the same way it
// does without a scale.
void TestConfigsHost::bizerbaModeWithoutAHost()
{
    // Nothing answers the channel: no scale either, and the page says so.
    MissingHostFixture missing;
    UiFixture ui;
    auto *messages = new platform::ui::MessageBarHost(ui.window.get());
    // The page is pushed straight onto home, so the dialog sits at depth 3 and the stack
    // afterwards holds only the home page and this page.
    auto *page = new AppConfigsScreen(false);
    watch(Navigation::slidePush(ui.home, page));
    ui.clock.advance(700);
    switchOf(page, QString::fromUtf8("É Bizerba?"))->click();
    QTRY_COMPARE(ui.navigator->depth(), 3);
    ui.window->findChild<QPushButton *>(QStringLiteral("Confirmar"))->click();
    QTRY_COMPARE(messages->currentText(),
                 QString::fromUtf8("Balança Bizerba não encontrada neste equipamento. O modo Bizerba continua desativado."));
    QVERIFY(!isBizerba);
    QCOMPARE(ui.navigator->routeNames(), (QStringList{QStringLiteral("HomePage"), QStringLiteral("AppConfigsScreen")}));
}

// The host gets a customer window through its services, so it reports monitors and settings; the
// Picker stands in for the file dialogs.
void TestConfigsHost::customerScreenCard()
{
    isBizerba = true;
    CustomerWindow window{QString()};
    BizerbaServices services;
    services.secondScreen = &window;
    HostFixture host(std::move(services));
    Recorder recorder(host.messenger.hostEnd());
    Picker picker;
    SetFilePicker(&picker);

    UiFixture ui;
    auto *page = new AppConfigsScreen(false);
    watch(Navigation::slidePush(ui.home, page));
    // The customer-screen settings come from the host asynchronously, so the test waits until the
    // page holds them.
    QTRY_VERIFY(page->secondScreen().has_value());
    // The host reports the monitor other than the primary one, in physical pixels.
    QCOMPARE(page->secondScreen()->monitors.size(), 1);
    QCOMPARE(page->secondScreen()->monitors[0].id, QStringLiteral("DISPLAY2"));
    QCOMPARE(page->secondScreen()->monitors[0].name, QStringLiteral("Monitor 2 (1920x1080)"));
    // With one monitor reported, the switch can be turned on; it starts off, and the monitor menu
    // is hidden while the switch is off.
    auto *use = switchOf(page, QStringLiteral("Usar segunda tela?"));
    QVERIFY(use->isEnabled());
    QVERIFY(!use->isChecked());
    QVERIFY(!page->body()->findChild<QComboBox *>(QStringLiteral("monitorMenu")));

    // On: the effective monitor is stored with it, then applied.
    recorder.calls.clear();
    // The earlier load calls are cleared first, so only the switch's set-then-apply pair is
    // compared.
    use->click();
    QTRY_COMPARE(recorder.methods(), (QStringList{"secondScreenSetConfig", "secondScreenApply"}));
    const Value sent = recorder.calls.first().arguments;
    // Nothing was stored before, yet the monitor saved is DISPLAY2, the only monitor reported, and
    // the video is sent empty.
    QCOMPARE(sent, Value(engine::ValueMap{{"enabled", true}, {"monitor", "DISPLAY2"}, {"video", ""}}));
    // The host's settings store holds the same values, in its own form: 1 for on, and the
    // monitor's id.
    QCOMPARE(ReadSettingDword(QStringLiteral("SecondScreen"), 0), 1);
    QCOMPARE(ReadSettingString(QStringLiteral("SecondScreenMonitor")), QStringLiteral("DISPLAY2"));
    // Once the switch is on, the monitor menu appears and shows that monitor's name.
    QComboBox *menu = page->body()->findChild<QComboBox *>(QStringLiteral("monitorMenu"));
    QVERIFY(menu);
    QCOMPARE(menu->currentText(), QStringLiteral("Monitor 2 (1920x1080)"));
    QCOMPARE(fieldValue(page, QString::fromUtf8("Vídeo exibido sem comanda aberta")), QString::fromUtf8("Nenhum vídeo selecionado"));
    QVERIFY(!button(page, "removeVideo"));

    // A cancelled dialog sends nothing.
    recorder.calls.clear();
    // `answer` has not been set yet, so the dialog counts as cancelled: the pick call goes out,
    // and one more event pass confirms that no set or apply follows it.
    button(page, "chooseVideo")->click();
    QTRY_COMPARE(picker.asked, 1);
    QTRY_COMPARE(recorder.methods(), QStringList{"secondScreenPickVideo"});
    QCoreApplication::processEvents();
    QCOMPARE(recorder.methods(), QStringList{"secondScreenPickVideo"});

    // A video chosen is stored in the host.
    picker.answer = m_video;
    button(page, "chooseVideo")->click();
    QTRY_COMPARE(ReadSettingString(QStringLiteral("SecondScreenVideo")), m_video);
    QTRY_COMPARE(fieldValue(page, QString::fromUtf8("Vídeo exibido sem comanda aberta")), m_video);
    QTRY_VERIFY(button(page, "removeVideo"));
    // The chosen video's save ends with its apply; wait for it, or it lands among the next changes.
    QTRY_COMPARE(recorder.methods(), (QStringList{"secondScreenPickVideo", "secondScreenPickVideo",
                                                  "secondScreenSetConfig", "secondScreenApply"}));

    QDir().mkpath(QStringLiteral(QUILLO_SHOTS_DIR));
    // Waits for the label layout so that the screenshots do not show the label card still loading;
    // the window is then shot at two sizes and restored to 1280x799.
    QTRY_VERIFY(page->labelLayout() != QString());
    QCoreApplication::processEvents();
    QVERIFY(ui.window->grab().save(QStringLiteral(QUILLO_SHOTS_DIR "/general-bizerba-host-1280x799.png")));
    ui.window->resize(800, 480);
    QCoreApplication::processEvents();
    QVERIFY(ui.window->grab().save(QStringLiteral(QUILLO_SHOTS_DIR "/general-bizerba-host-800x480.png")));
    ui.window->resize(1280, 799);

    // Removed, and at once off: two saves, in the order of the changes; the monitor stays.
    recorder.calls.clear();
    // Both changes are made before either save has finished; waiting for two applies makes sure
    // both saves have completed.
    button(page, "removeVideo")->click();
    switchOf(page, QStringLiteral("Usar segunda tela?"))->click();
    QTRY_COMPARE(recorder.argumentsOf(QStringLiteral("secondScreenApply")).size(), 2);
    const QList<Value> saves = recorder.argumentsOf(QStringLiteral("secondScreenSetConfig"));
    QCOMPARE(saves.size(), 2);
    // The first save clears the video and leaves the switch on; the second turns it off. Both keep
    // DISPLAY2.
    QCOMPARE(saves[0], Value(engine::ValueMap{{"enabled", true}, {"monitor", "DISPLAY2"}, {"video", ""}}));
    QCOMPARE(saves[1], Value(engine::ValueMap{{"enabled", false}, {"monitor", "DISPLAY2"}, {"video", ""}}));
    QCOMPARE(ReadSettingString(QStringLiteral("SecondScreenVideo")), QString());
    QCOMPARE(ReadSettingDword(QStringLiteral("SecondScreen"), 1), 0);
    QCOMPARE(ReadSettingString(QStringLiteral("SecondScreenMonitor")), QStringLiteral("DISPLAY2"));
    // With the switch off, the video field is no longer shown.
    QCOMPARE(fieldValue(page, QString::fromUtf8("Vídeo exibido sem comanda aberta")), QStringLiteral("<none>"));
}

void TestConfigsHost::customerScreenWithoutTheWindow()
{
    // A host without the customer window: the defaults, nothing to switch on.
    isBizerba = true;
    // A host fixture with no customer window in its services reports no monitors, so the switch
    // stays disabled and its note says so.
    HostFixture host;
    UiFixture ui;
    auto *page = new AppConfigsScreen(false);
    watch(Navigation::slidePush(ui.home, page));
    QTRY_VERIFY(page->secondScreen().has_value());
    QVERIFY(page->secondScreen()->monitors.isEmpty());
    QVERIFY(!switchOf(page, QStringLiteral("Usar segunda tela?"))->isEnabled());
    QCOMPARE(switchRowOf(page, QStringLiteral("Usar segunda tela?"))->findChild<QLabel *>(QStringLiteral("switchNote"))->text(),
             QStringLiteral("Nenhum segundo monitor encontrado neste equipamento."));
}

// The same print with and without a weight read from the scale; the weight field expected on the
// label differs between the two rows.
void TestConfigsHost::labelCard_data()
{
    QTest::addColumn<bool>("weightFails");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("weightField");
    QTest::newRow("live weight") << false << QStringLiteral("Etiqueta impressa!") << QStringLiteral("^[1;0,350");
    QTest::newRow("weight not read") << true << QString::fromUtf8("Etiqueta impressa! Peso não lido da balança.")
                                     << QStringLiteral("^[1;0,000");
}

void TestConfigsHost::labelCard()
{
    QFETCH(bool, weightFails);
    QFETCH(QString, message);
    QFETCH(QString, weightField);
    isBizerba = true;
    HostFixture host;
    Recorder recorder(host.messenger.hostEnd());
    QJsonObject script{{"weights", QJsonArray{"0350"}}, {"spool", host.folder.path("spool")}};
    if (weightFails)
        script.insert("scale", QJsonObject{{"members", QJsonObject{{"DirectIO(900)", QJsonObject{{"result", 111}}}}}});
    SimFixture sim(script);
    QVERIFY(sim.ok);
    Picker picker;
    SetFilePicker(&picker);

    UiFixture ui;
    auto *messages = new platform::ui::MessageBarHost(ui.window.get());
    auto *page = new AppConfigsScreen(false);
    watch(Navigation::slidePush(ui.home, page));
    // The host's default layout until one is chosen.
    QTRY_VERIFY(page->labelLayout().endsWith(QStringLiteral("002-Etiqueta-Limpa.xml")));
    QCOMPARE(fieldValue(page, QStringLiteral("Layout da etiqueta (.xml / .bld)")), page->labelLayout());

    // A cancelled dialog stores nothing; a chosen file is stored and shown.
    button(page, "chooseLayout")->click();
    QTRY_COMPARE(picker.asked, 1);
    QCoreApplication::processEvents();
    QVERIFY(!recorder.methods().contains(QStringLiteral("labelSetLayout")));
    // Finds the host's shipped layout relative to the test sources; an empty result means it was
    // not found.
    const QString layout = QFINDTESTDATA("../../host/layouts/002-Etiqueta-Limpa.xml");
    QVERIFY(!layout.isEmpty());
    // The path is made absolute, because relative paths are refused (see choosingAVideo).
    picker.answer = QFileInfo(layout).absoluteFilePath();
    button(page, "chooseLayout")->click();
    QTRY_COMPARE(ReadSettingString(QStringLiteral("LabelLayout")), picker.answer);
    QTRY_COMPARE(fieldValue(page, QStringLiteral("Layout da etiqueta (.xml / .bld)")), picker.answer);

    // The test label: one print while the button is disabled, then the service's message.
    const int journalBefore = int(SimFixture::lines().size());
    // While printing, the button is disabled, so the second click sends nothing, and exactly one
    // printLabel reaches the host.
    button(page, "printTestLabel")->click();
    QVERIFY(page->printingTestLabel());
    QVERIFY(!button(page, "printTestLabel")->isEnabled());
    button(page, "printTestLabel")->click();
    QTRY_VERIFY(!page->printingTestLabel());
    QVERIFY(button(page, "printTestLabel")->isEnabled());
    QCOMPARE(messages->currentText(), message);
    QCOMPARE(recorder.methods().count(QStringLiteral("printLabel")), 1);
    // The heading field and the weight field each appear once in what was printed.
    const QStringList printed = SimFixture::lines(journalBefore);
    QCOMPARE(countContaining(printed, QStringLiteral("^[73;ETIQUETA DE TESTE")), 1);
    QCOMPARE(countContaining(printed, weightField), 1);
}

QTEST_MAIN(TestConfigsHost)
#include "tst_configs_host.moc"
