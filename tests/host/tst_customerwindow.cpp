// The customer window on two offscreen monitors ("DISPLAY1" primary 1920x1080, "DISPLAY2"
// 1280x720 at dpr 1.5) with the built application library, the FFmpeg backend and the demo clip.
// Playback may run faster than real time: player events are counted, never timed.

#include "hosttest.h"
#include "mainwindow.h"
#include "win32/windowmode.h"
#include "windowsize.h"
#include "secondscreen.h"
#include "settings.h"
#include "win32/monitors.h"

#include <engine/viewcontroller.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTest>

using engine::Value;
using engine::ValueMap;

namespace {

// Drives CustomerWindow on the offscreen monitors. store() writes three settings, and
// ApplySecondScreen reads them to open, keep, rebuild or close a frameless window on a non-primary
// monitor. That window holds an engine view with an items panel and a video window fed by a media
// player. SwitchToConsumidos and SwitchToVideo move between the items page and the video. Tests
// check window, controller and player pointers and count player events. m_folder lives for the
// whole run, so settings persist between tests, and each test stores its own first. This payload
// fills the items page for comanda 12.
const Value payload12 = ValueMap{
    {"comanda", "12"},
    {"mesa", "4"},
    {"total", "71,18"},
    {"items", engine::ValueList{ValueMap{{"descricao", "CHA GELADO 450ML DA CASA"}, {"qtd", "1 UN"}, {"total", "3,48"}},
                                ValueMap{{"descricao", "SUCO DE LARANJA 300ML"}, {"qtd", "2 UN"}, {"total", "52,40"}},
                                ValueMap{{"descricao", "PÃO FRANCÊS"}, {"qtd", "0.350 KG"}, {"total", "15,30"}}}},
};

// The demo clip copied beside the built application.
QString clip()
{
    return QStringLiteral(QUILLO_BIN_DIR "/data/videos/quillo-demo.mp4");
}

// Writes enablement as 1 or 0. An empty monitor or video name is stored as an empty text.
void store(bool enabled, const QString &monitor, const QString &video)
{
    QVERIFY(WriteSettingDword(QStringLiteral("SecondScreen"), enabled ? 1 : 0));
    QVERIFY(WriteSettingString(QStringLiteral("SecondScreenMonitor"), monitor));
    QVERIFY(WriteSettingString(QStringLiteral("SecondScreenVideo"), video));
}

// Null when no window is open, so callers must check before calling isHidden().
QWidget *itemsPanel(CustomerWindow &window)
{
    return window.topWindow() ? window.topWindow()->findChild<QWidget *>(QStringLiteral("itemsPanel")) : nullptr;
}

// Counts widgets without a parent, plus any named customerWindow, so tests can compare the count
// before and after to show nothing stayed open.
int topLevels()
{
    int count = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        count += w->objectName() == QLatin1String("customerWindow") || w->parent() == nullptr;
    return count;
}

// The directory is created on each call, so a fresh build directory works too.
QString shotsDir()
{
    const QString dir = QStringLiteral(QUILLO_BUILD_DIR "/screenshots");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

Q_DECLARE_METATYPE(engine::Value)

class TestCustomerWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(QGuiApplication::screens().size() >= 2);
        QVERIFY2(QFile::exists(clip()), qPrintable(clip()));
    }

    void monitorsAndConfig();
    void monitorChangeStartsAgain();
    void enablement_data();
    void enablement();
    void engineThatCannotStartIsUndone();
    void readyBeforeAnyContent();
    void consumidosWhileClosedReachTheNextPage();
    void sameSettingsChangeNothing();
    void stripAtDpr15();
    void videoLoopsPausesAndResumes();
    void brokenClipLeavesThePage();
    void storedUrlNeverStreams();
    void mainWindowStaysActive();
    void unpluggedMonitorClosesTheWindow();
    void openCloseCyclesLeaveNothingBehind();
    void screenshots();
    void theApplicationOpensItAtStartUp();

private:
    // Points the settings at one folder for every test in this class.
    SupportFolder m_folder;
};

void TestCustomerWindow::monitorsAndConfig()
{
    const QList<MonitorEntry> monitors = ListMonitors();
    QCOMPARE(monitors.size(), 2);
    QCOMPARE(monitors[0].deviceName, QStringLiteral("DISPLAY1"));
    QVERIFY(monitors[0].primary);
    QCOMPARE(monitors[1].index, 2);
    // Physical pixels: the logical size times the monitor's pixel ratio.
    QCOMPARE(monitors[1].logical.size(), QSize(1280, 720));
    QCOMPARE(monitors[1].rect.size(), QSize(1920, 1080));

    // Monitors that share a name are told apart by their index.
    QCOMPARE(MonitorDeviceNames({"A", "B", "A", "A"}), (QStringList{"A", "B", "A#3", "A#4"}));

    CustomerWindow window{QStringLiteral(QUILLO_BIN_DIR)};
    store(true, QStringLiteral("DISPLAY2"), clip());
    Value config;
    QVERIFY(window.GetSecondScreenConfig(&config));
    QCOMPARE(config.find("enabled"), Value(true));
    QCOMPARE(config.find("monitor"), Value("DISPLAY2"));
    // Only the non-primary monitor is offered, named by its index and physical size.
    QCOMPARE(config.find("monitors"),
             Value(engine::ValueList{ValueMap{{"id", "DISPLAY2"}, {"name", "Monitor 2 (1920x1080)"}}}));

    // Keys of another type leave their value alone.
    QVERIFY(window.SetSecondScreenConfig(ValueMap{{"enabled", "no"}, {"monitor", 5}, {"video", "/v.mp4"}}));
    QCOMPARE(ReadSettingDword(QStringLiteral("SecondScreen"), 0), 1);
    QCOMPARE(ReadSettingString(QStringLiteral("SecondScreenMonitor")), QStringLiteral("DISPLAY2"));
    QCOMPARE(ReadSettingString(QStringLiteral("SecondScreenVideo")), QStringLiteral("/v.mp4"));
}

// Three monitors (screens-three.json).
void TestCustomerWindow::monitorChangeStartsAgain()
{
    if (QGuiApplication::screens().size() < 3)
        QSKIP("needs three monitors (screens-three.json)");
    const QList<MonitorEntry> monitors = ListMonitors();
    QCOMPARE(monitors[1].deviceName, QStringLiteral("DISPLAY2"));
    QCOMPARE(monitors[2].deviceName, QStringLiteral("DISPLAY3"));

    CustomerWindow window{QStringLiteral(QUILLO_BIN_DIR)};
    Value config;
    window.GetSecondScreenConfig(&config);
    // With three monitors the list still leaves out the primary one, so it has two entries.
    QCOMPARE(config.find("monitors").toList().size(), 2);
    const engine::ValueList listed = config.find("monitors").toList();
    QCOMPARE(listed.at(1).find("name").toString(), QStringLiteral("Monitor 3 (1024x768)"));

    store(true, QStringLiteral("DISPLAY2"), clip());
    window.ApplySecondScreen(true);
    // The player must have set its media before the monitor changes, so the later reset to 0 is
    // meaningful.
    QTRY_COMPARE_WITH_TIMEOUT(window.playerEvents(mfplay::MFP_EVENT_TYPE_MEDIAITEM_SET), 1, 10000);
    QPointer<QWidget> oldTop = window.topWindow();
    QPointer<QWidget> oldView = window.viewController()->view();

    store(true, QStringLiteral("DISPLAY3"), clip());
    // A different monitor closes the old window, engine and player and builds new ones on
    // DISPLAY3.
    window.ApplySecondScreen(true);
    QCOMPARE(window.currentMonitor(), QStringLiteral("DISPLAY3"));
    QVERIFY(!oldTop && !oldView); // a new window with a new engine
    QVERIFY(window.topWindow() && window.viewController());
    QCOMPARE(window.topWindow()->screen(), QGuiApplication::screens().at(2));
    // A new player: the clip starts again from its beginning.
    QCOMPARE(window.playerEvents(mfplay::MFP_EVENT_TYPE_MEDIAITEM_SET), 0);
    QTRY_COMPARE_WITH_TIMEOUT(window.playerEvents(mfplay::MFP_EVENT_TYPE_MEDIAITEM_SET), 1, 10000);
    QVERIFY(itemsPanel(window));
}

void TestCustomerWindow::enablement_data()
{
    QTest::addColumn<bool>("bizerba");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("monitor");
    QTest::addColumn<QString>("opensOn");
    // Each row reopens on DISPLAY2 unless the mode or enablement is off. A primary, unknown or
    // empty monitor name falls back to the only non-primary monitor.
    QTest::newRow("mode off") << false << true << "DISPLAY2" << "";
    QTest::newRow("SecondScreen 0") << true << false << "DISPLAY2" << "";
    QTest::newRow("named") << true << true << "DISPLAY2" << "DISPLAY2";
    QTest::newRow("primary named") << true << true << "DISPLAY1" << "DISPLAY2";
    QTest::newRow("missing monitor") << true << true << "DISPLAY9" << "DISPLAY2";
    QTest::newRow("none named") << true << true << "" << "DISPLAY2";
}

void TestCustomerWindow::enablement()
{
    QFETCH(bool, bizerba);
    QFETCH(bool, enabled);
    QFETCH(QString, monitor);
    QFETCH(QString, opensOn);
    CustomerWindow window{QStringLiteral(QUILLO_BIN_DIR)};
    // Open first, so that a closing row has something to close.
    store(true, QStringLiteral("DISPLAY2"), QString());
    QVERIFY(window.ApplySecondScreen(true));
    QVERIFY(window.topWindow());

    // Empty video, so these rows check only the window and never start a player.
    store(enabled, monitor, QString());
    QVERIFY(window.ApplySecondScreen(bizerba));
    QCOMPARE(window.currentMonitor(), opensOn);
    QCOMPARE(window.topWindow() != nullptr, !opensOn.isEmpty());
    if (window.topWindow()) {
        QCOMPARE(window.topWindow()->windowTitle(), QStringLiteral("Quillo - Cliente"));
        QCOMPARE(window.topWindow()->screen()->name(), QStringLiteral("DISPLAY2"));
        const QRect screen = window.topWindow()->screen()->geometry();
        // The window fills its screen except for the bottom pixel: 1280x720 becomes 1280x719.
        QCOMPARE(window.topWindow()->geometry(), QRect(screen.topLeft(), QSize(screen.width(), screen.height() - 1)));
        const Qt::WindowFlags flags = window.topWindow()->windowFlags();
        // A frameless window that takes no focus and shows without activating, so the main window
        // keeps the keyboard.
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint) && flags.testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(window.topWindow()->testAttribute(Qt::WA_ShowWithoutActivating));
    }
}

void TestCustomerWindow::engineThatCannotStartIsUndone()
{
    const int before = topLevels();
    // A folder holding no program makes the engine fail to start.
    CustomerWindow window{m_folder.path("no-program-here")};
    store(true, QString(), clip());
    QVERIFY(window.ApplySecondScreen(true)); // the channel still answers success
    QVERIFY(!window.topWindow());
    QCOMPARE(window.player(), nullptr);
    QCOMPARE(window.currentMonitor(), QString());
    // Deleting what was scheduled for deletion lets the count show that the half-built window is
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(topLevels(), before);
}

void TestCustomerWindow::readyBeforeAnyContent()
{
    CustomerWindow window{QStringLiteral(QUILLO_BIN_DIR)};
    // Before any page is chosen, the ready reply asks for video with null arguments.
    QCOMPARE(window.ReadyReply(), Value(ValueMap{{"mode", "video"}, {"args", Value()}}));
    store(true, QString(), QString());
    window.ApplySecondScreen(true);
    QVERIFY(itemsPanel(window));
    // The wait gives the engine time to apply the ready reply. The panel stays hidden because
    // there is no clip to show, yet no items either.
    QTest::qWait(50);
    QVERIFY(itemsPanel(window)->isHidden());
}

void TestCustomerWindow::consumidosWhileClosedReachTheNextPage()
{
    CustomerWindow window{QStringLiteral(QUILLO_BIN_DIR)};
    // Works while closed: the payload is kept and shown once the window opens.
    QVERIFY(window.SwitchToConsumidos(payload12));
    QVERIFY(!window.topWindow());
    store(true, QString(), QString());
    window.ApplySecondScreen(true);
    QVERIFY(itemsPanel(window));
    QTRY_VERIFY(!itemsPanel(window)->isHidden());
    // And the page follows the host's calls.
    window.SwitchToVideo();
    QTRY_VERIFY(itemsPanel(window)->isHidden());
    // A null payload still switches to the items page.
    window.SwitchToConsumidos(Value());
    QTRY_VERIFY(!itemsPanel(window)->isHidden());
}

void TestCustomerWindow::sameSettingsChangeNothing()
{
    CustomerWindow window{QStringLiteral(QUILLO_BIN_DIR)};
    store(true, QStringLiteral("DISPLAY2"), clip());
    window.ApplySecondScreen(true);
    QWidget *top = window.topWindow();
    engine::ViewController *controller = window.viewController();
    mfplay::IMFPMediaPlayer *player = window.player();
    QVERIFY(top && controller && player);
    // Applying again with the same settings keeps the window, engine and player.
    window.ApplySecondScreen(true);
    QCOMPARE(window.topWindow(), top);
    QCOMPARE(window.viewController(), controller);
    QCOMPARE(window.player(), player);

    // Only the video changes: same window and engine, a new player.
    store(true, QStringLiteral("DISPLAY2"), QString());
    window.ApplySecondScreen(true);
    QCOMPARE(window.topWindow(), top);
    QCOMPARE(window.viewController(), controller);
    // Clearing the video drops the player and hides the video window, while the window and engine
    // stay.
    QCOMPARE(window.player(), nullptr);
    QVERIFY(window.videoWindow()->isHidden());
}

void TestCustomerWindow::stripAtDpr15()
{
    CustomerWindow window{QStringLiteral(QUILLO_BIN_DIR)};
    store(true, QString(), clip());
    window.ApplySecondScreen(true);
    QWidget *top = window.topWindow();
    QVERIFY(top && window.videoWindow());
    QCOMPARE(top->devicePixelRatioF(), 1.5);
    const int physicalStrip = int(std::lround((top->width() - window.videoWindow()->width()) * 1.5));
    // The strip beside the video is about 330 physical pixels. For a 1280 logical window, 1060 for
    // the video gives 220 × 1.5 = 330, within ±1 for rounding.
    QVERIFY2(std::abs(physicalStrip - 330) <= 1, qPrintable(QString::number(physicalStrip)));
    QCOMPARE(window.videoWindow()->pos(), QPoint(0, 0));
    QCOMPARE(window.videoWindow()->height(), top->height());

    // A client area no wider than the strip: the video takes the whole width.
    top->resize(200, 300);
    // In a window narrower than the strip, the video takes the whole width instead of a negative
    // one.
    QCOMPARE(window.videoWindow()->width(), 200);
}

void TestCustomerWindow::videoLoopsPausesAndResumes()
{
    CustomerWindow window{QStringLiteral(QUILLO_BIN_DIR)};
    store(true, QString(), clip());
    window.ApplySecondScreen(true);
    QVERIFY(window.player());
    QTRY_COMPARE_WITH_TIMEOUT(window.playerEvents(mfplay::MFP_EVENT_TYPE_MEDIAITEM_SET), 1, 10000);
    QVERIFY(!window.videoWindow()->isHidden());
    // Two ends mean the clip has looped at least once. Events are counted, not timed.
    QTRY_VERIFY_WITH_TIMEOUT(window.playerEvents(mfplay::MFP_EVENT_TYPE_PLAYBACK_ENDED) >= 2, 30000);
    QCOMPARE(window.playerEvents(mfplay::MFP_EVENT_TYPE_ERROR), 0);

    window.SwitchToConsumidos(payload12);
    QVERIFY(window.videoWindow()->isHidden());
    QTRY_VERIFY(!itemsPanel(window)->isHidden());
    const int ended = window.playerEvents(mfplay::MFP_EVENT_TYPE_PLAYBACK_ENDED);
    // Paused: no further end while the items are shown (the clip is two seconds long).
    QTest::qWait(2500);
    // One more end may already be on its way when the pause begins, so ended + 1 is allowed.
    QVERIFY(window.playerEvents(mfplay::MFP_EVENT_TYPE_PLAYBACK_ENDED) <= ended + 1);
    const int afterPause = window.playerEvents(mfplay::MFP_EVENT_TYPE_PLAYBACK_ENDED);
    QTest::qWait(2500);
    // After that, nothing more ends while the items are shown.
    QCOMPARE(window.playerEvents(mfplay::MFP_EVENT_TYPE_PLAYBACK_ENDED), afterPause);

    window.SwitchToVideo();
    QVERIFY(!window.videoWindow()->isHidden());
    // Switching back resumes the same player, and it keeps ending and looping.
    QTRY_VERIFY_WITH_TIMEOUT(window.playerEvents(mfplay::MFP_EVENT_TYPE_PLAYBACK_ENDED) > afterPause, 30000);
}

void TestCustomerWindow::brokenClipLeavesThePage()
{
    QFile broken(m_folder.path("broken.mp4"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("this is not a video\n");
    broken.close();

    CustomerWindow window{QStringLiteral(QUILLO_BIN_DIR)};
    store(true, QString(), broken.fileName());
    window.ApplySecondScreen(true);
    // An unreadable file still gets a player, and the failure arrives later as playerError.
    QVERIFY(window.player());
    QTRY_VERIFY_WITH_TIMEOUT(window.playerError(), 10000);
    QVERIFY(window.videoWindow()->isHidden());
    // The failed player stays: applying again keeps the page.
    mfplay::IMFPMediaPlayer *player = window.player();
    // The same settings keep the failed player instead of retrying it.
    window.ApplySecondScreen(true);
    QCOMPARE(window.player(), player);
    QVERIFY(window.playerError());
    QVERIFY(window.videoWindow()->isHidden());
    // The video window stays hidden after a failure, even when the video page is asked for.
    window.SwitchToVideo();
    QVERIFY(window.videoWindow()->isHidden());

    // A path naming no file: no player, tried again at the next apply.
    store(true, QString(), m_folder.path("missing.mp4"));
    window.ApplySecondScreen(true);
    // A missing file gets no player, so the next apply tries again once the file exists.
    QCOMPARE(window.player(), nullptr);
    QVERIFY(window.videoWindow()->isHidden());
    QVERIFY(QFile::copy(clip(), m_folder.path("missing.mp4")));
    window.ApplySecondScreen(true);
    QVERIFY(window.player());
}

void TestCustomerWindow::storedUrlNeverStreams()
{
    CustomerWindow window{QStringLiteral(QUILLO_BIN_DIR)};
    // A network address is never played, and a file URL is not accepted either. Only a plain local
    // path makes a player.
    store(true, QString(), QStringLiteral("http://127.0.0.1:9/clip.mp4"));
    window.ApplySecondScreen(true);
    QCOMPARE(window.player(), nullptr);
    store(true, QString(), QUrl::fromLocalFile(clip()).toString());
    window.ApplySecondScreen(true);
    QCOMPARE(window.player(), nullptr);
}

void TestCustomerWindow::mainWindowStaysActive()
{
    QWidget main;
    main.setWindowTitle(QStringLiteral("Quillo"));
    main.setGeometry(0, 0, 1280, 799);
    main.show();
    main.activateWindow();
    // The main window must be active before the customer window opens, so the later checks show
    // that opening did not take focus.
    QVERIFY(QTest::qWaitForWindowActive(&main));

    CustomerWindow window{QStringLiteral(QUILLO_BIN_DIR)};
    store(true, QString(), clip());
    window.ApplySecondScreen(true);
    QTRY_COMPARE_WITH_TIMEOUT(window.playerEvents(mfplay::MFP_EVENT_TYPE_MEDIAITEM_SET), 1, 10000);
    QTest::qWait(50);
    QCOMPARE(QApplication::activeWindow(), &main);
    window.SwitchToConsumidos(payload12);
    QTest::qWait(50);
    QCOMPARE(QApplication::activeWindow(), &main);
    QVERIFY(!window.topWindow()->isActiveWindow());
}

void TestCustomerWindow::unpluggedMonitorClosesTheWindow()
{
    CustomerWindow window{QStringLiteral(QUILLO_BIN_DIR)};
    store(true, QString(), clip());
    window.ApplySecondScreen(true);
    QVERIFY(window.topWindow());
    QScreen *primary = QGuiApplication::screens().at(0);
    QScreen *customer = QGuiApplication::screens().at(1);
    // The window system reports the removal before it moves the window onto another screen.
    emit qApp->screenRemoved(primary);
    QVERIFY(window.topWindow());
    emit qApp->screenRemoved(customer);
    QVERIFY(!window.topWindow());
    // Closing through removal also drops the player and forgets the monitor.
    QCOMPARE(window.player(), nullptr);
    QCOMPARE(window.currentMonitor(), QString());
}

void TestCustomerWindow::openCloseCyclesLeaveNothingBehind()
{
    CustomerWindow window{QStringLiteral(QUILLO_BIN_DIR)};
    const int before = topLevels();
    for (int i = 0; i < 20; ++i) {
        store(true, QString(), clip());
        window.ApplySecondScreen(true);
        QVERIFY(window.topWindow() && window.player());
        QPointer<QWidget> view = window.viewController()->view();
        // On every fifth pass (0, 5, 10, 15) the test waits 30 ms. On the others it closes at
        // once, while the window is still starting.
        QTest::qWait(i % 5 == 0 ? 30 : 0);
        // Odd passes close directly, and even passes close by applying with the mode off. Both
        // must end the same way.
        if (i % 2)
            window.CloseSecondScreen();
        else
            window.ApplySecondScreen(false);
        QVERIFY(!window.topWindow());
        // The engine's view is gone as soon as the close returns, not later.
        QVERIFY(!view);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(20);
    QCOMPARE(topLevels(), before);
    // Every media player made across the twenty cycles has been released.
    QCOMPARE(mfplay::LivePlayers(), 0);
}

void TestCustomerWindow::screenshots()
{
    CustomerWindow window{QStringLiteral(QUILLO_BIN_DIR)};
    store(true, QString(), clip());
    window.ApplySecondScreen(true);
    QTRY_COMPARE_WITH_TIMEOUT(window.playerEvents(mfplay::MFP_EVENT_TYPE_MEDIAITEM_SET), 1, 10000);
    // Gives the video time to draw frames before the picture is taken.
    QTest::qWait(600);
    QVERIFY(window.topWindow()->grab().save(shotsDir() + "/customer-window-video.png"));
    window.SwitchToConsumidos(payload12);
    QTRY_VERIFY(!itemsPanel(window)->isHidden());
    QTest::qWait(50);
    QVERIFY(window.topWindow()->grab().save(shotsDir() + "/customer-window-comanda12.png"));
}

// The whole road: quillo's main window in Bizerba mode runs the application, whose start-up
// applies the customer-screen settings through the "bizerba" channel; the window opens.
void TestCustomerWindow::theApplicationOpensItAtStartUp()
{
    QVERIFY(WriteBizerbaMode(true));
    store(true, QString(), clip());
    QDir().mkpath(m_folder.path("documents"));
    // A store server that refuses at once: start-up stops at its data, after the customer screen.
    QFile infoReg(m_folder.path("documents/infoReg.json"));
    QVERIFY(infoReg.open(QIODevice::WriteOnly));
    // Port 9 on the local host refuses at once, so start-up fails fast at the store data, after
    // the customer screen settings are applied.
    infoReg.write(R"({"enderecoServer":"127.0.0.1:9","banco":"T","cnpj":"12345678000190"})");
    infoReg.close();
    qputenv("QUILLO_DOCUMENTS_DIR", m_folder.path("documents").toUtf8());
    qputenv("QUILLO_SMBIOS_DIR", QByteArrayLiteral(HOST_DEMO_SMBIOS_DIR));

    CustomerWindow customer{QStringLiteral(QUILLO_BIN_DIR)};
    {
        // MainWindow keeps a pointer to customer, so customer is declared outside this block and
        // outlives it.
        MainWindow main(engine::Project::fromDataFolder(QStringLiteral(QUILLO_BIN_DIR), {}), &customer);
        main.SetPopup(true);
        QVERIFY(main.Create(QStringLiteral("Quillo"), QPoint(0, 0), MainWindowSize));
        ApplyWindowMode(main.GetHandle(), true);
        // Window mode gives the main window its screen less the bottom pixel: 1920x1080 becomes
        // 1920x1079.
        QCOMPARE(main.GetHandle()->geometry(), QRect(0, 0, 1920, 1079));
        // Start-up reaches the channel on its own. Nothing in this test calls ApplySecondScreen.
        QTRY_VERIFY_WITH_TIMEOUT(customer.topWindow(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(customer.playerEvents(mfplay::MFP_EVENT_TYPE_MEDIAITEM_SET), 1, 10000);
        QTest::qWait(300);
        QVERIFY(main.GetHandle()->grab().save(shotsDir() + "/main-window-bizerba.png"));
        customer.CloseSecondScreen();
        main.Destroy();
        // The application's pages hand their ends back on a later turn of the event loop.
        QTest::qWait(50);
    }
    // The mode and environment are reset here so that later tests start with the mode off and the
    // default folders.
    QVERIFY(WriteBizerbaMode(false));
    qunsetenv("QUILLO_DOCUMENTS_DIR");
    qunsetenv("QUILLO_SMBIOS_DIR");
}

QTEST_MAIN(TestCustomerWindow)
#include "tst_customerwindow.moc"
