// The customer-screen and label cards of the general page in Bizerba mode, over fakes of the
// host's settings and label services: the switch's enabled rule, the effective monitor, saves
// in order, cancelled dialogs, files that cannot be read, monitors that come and go, and the
// test label.

#include "settings_test_support.h"
#include "ui_test_support.h"

#include "BaseConfigs/host_config.h"
#include "Screens/Config/config_layout.h"
#include "Screens/app_configs_screen.h"
#include "core/services/bizerba_prefs.h"
#include "platform/async.h"
#include "platform/errors.h"
#include "platform/preferences.h"
#include "platform/ui/message_bar_host.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// State of the fake host services, reset in init and reached through g_fake, because the seams are
// plain functions with no place to keep state.
struct FakeHost
{
    // What each load returns, copied out so later edits by a test do not change a result already
    // handed over.
    SecondScreenPrefs stored;
    // Every save, in call order, including saves that then throw.
    QList<SecondScreenPrefs> saves;
    // When non-empty, each save throws an AppError with this text after it has been recorded.
    QString saveError;
    int loads = 0;
    // The video dialog's result; when unset, the dialog counts as cancelled.
    std::optional<QString> video;
    // The layout dialog's result; when unset, the dialog counts as cancelled.
    std::optional<QString> layoutPicked;
    QString layout;
    // Makes the layout query throw instead of answering.
    bool layoutFails = false;
    QStringList layoutsSet;
    QString labelMessage = QStringLiteral("Etiqueta impressa!");
    // When set, each print waits on this event, so a test can look at the page while a print is
    // still running.
    platform::Event *labelRelease = nullptr;
    // Counts every print call, so a test can check how many prints were started.
    int labels = 0;
};

// Set in init to the running test's FakeHost; the seams installed once in initTestCase read
// through it.
FakeHost *g_fake = nullptr;

// Counts each load, so a test can check whether the page asked the host at all or asked again.
QCoro::Task<SecondScreenPrefs> fakeLoad()
{
    ++g_fake->loads;
    SecondScreenPrefs copy = g_fake->stored; // co_return of a member would move it out
    co_return copy;
}

// Takes the settings by value and records them before it can throw, so a failed save is still
// counted.
QCoro::Task<> fakeSave(SecondScreenPrefs settings)
{
    g_fake->saves << settings;
    if (!g_fake->saveError.isEmpty())
        throw platform::AppError(g_fake->saveError);
    co_return;
}

QCoro::Task<std::optional<QString>> fakePickVideo()
{
    std::optional<QString> copy = g_fake->video;
    co_return copy;
}

QCoro::Task<QString> fakeGetLayout()
{
    if (g_fake->layoutFails)
        throw platform::AppError(QStringLiteral("sem resposta"));
    QString copy = g_fake->layout;
    co_return copy;
}

QCoro::Task<std::optional<QString>> fakePickLayout()
{
    std::optional<QString> copy = g_fake->layoutPicked;
    co_return copy;
}

QCoro::Task<> fakeSetLayout(QString path)
{
    g_fake->layoutsSet << path;
    co_return;
}

// The count is raised before the wait, so a second print shows up in `labels` while the first is
// still held.
QCoro::Task<QString> fakePrint()
{
    ++g_fake->labels;
    if (g_fake->labelRelease)
        co_await *g_fake->labelRelease;
    QString copy = g_fake->labelMessage;
    co_return copy;
}

// Builds settings with `monitors` entries, ids m1 to mN, each named after the next number: for 2
// that gives m1 "Monitor 2 (1280x720)" and m2 "Monitor 3 (1280x720)".
SecondScreenPrefs settings(bool enabled, const QString &monitor, int monitors, const QString &video = {})
{
    SecondScreenPrefs s;
    s.enabled = enabled;
    s.monitor = monitor;
    s.video = video;
    for (int i = 1; i <= monitors; ++i)
        s.monitors << SecondScreenMonitor{QStringLiteral("m%1").arg(i), QStringLiteral("Monitor %1 (1280x720)").arg(i + 1)};
    return s;
}

using settingstest::switchRowOf;

config_layout::SettingsSwitch *useSwitch(AppConfigsScreen *page)
{
    return settingstest::switchOf(page, QStringLiteral("Usar segunda tela?"));
}

QString fieldValue(AppConfigsScreen *page, const QString &label)
{
    for (QWidget *field : page->body()->findChildren<QWidget *>(QStringLiteral("infoField")))
        if (field->accessibleName() == label)
            return field->findChild<QLabel *>(QStringLiteral("infoValue"))->text();
    return QStringLiteral("<none>");
}

// Looks up a named widget inside the page body; buttons unless another type is given, and null
// when absent.
template<typename T = QPushButton>
T *find(AppConfigsScreen *page, const char *name)
{
    return page->body()->findChild<T *>(QString::fromLatin1(name));
}

} // namespace

class TestSecondScreenSettings : public QObject
{
    Q_OBJECT

private slots:
    // All host services are replaced before any page exists; the seams are process-wide, so every
    // test here shares them.
    void initTestCase()
    {
        qputenv("QUILLO_APP_SUPPORT_DIR", m_dir.path().toUtf8());
        qputenv("QUILLO_DOCUMENTS_DIR", m_dir.path().toUtf8());
        platform::Preferences::instance().reload();
        HostConfig::hostname = QStringLiteral("127.0.0.1:1");
        AppConfigsSeams seams;
        seams.loadSecondScreen = fakeLoad;
        seams.saveSecondScreen = fakeSave;
        seams.pickVideo = fakePickVideo;
        seams.getLayout = fakeGetLayout;
        seams.pickLayout = fakePickLayout;
        seams.setLayout = fakeSetLayout;
        seams.imprimirEtiquetaTeste = fakePrint;
        AppConfigsScreen::setSeams(seams);
        // A real readable file, which any check that a chosen path can be read will accept; it
        // serves both as the video and as a layout.
        m_video = m_dir.filePath(QStringLiteral("clip.mp4"));
        QFile clip(m_video);
        QVERIFY(clip.open(QIODevice::WriteOnly));
        clip.write("not really a video");
    }

    // Each test starts in the mode with a fresh FakeHost, and g_fake is pointed at it again.
    void init()
    {
        isBizerba = true;
        m_fake = FakeHost();
        g_fake = &m_fake;
    }

    void cleanupTestCase() { isBizerba = false; }

    // Outside the mode the page does not load the customer screen, and neither card's rows appear.
    void outsideBizerbaModeNothingLoads()
    {
        isBizerba = false;
        UiFixture ui;
        auto *page = new AppConfigsScreen(false);
        watch(Navigation::slidePush(ui.home, page));
        QCoreApplication::processEvents();
        QCOMPARE(m_fake.loads, 0);
        QVERIFY(!switchRowOf(page, QStringLiteral("Usar segunda tela?")));
        QCOMPARE(fieldValue(page, QStringLiteral("Layout da etiqueta (.xml / .bld)")), QStringLiteral("<none>"));
    }

    // Rows trace the enabled rule and which monitor a toggle saves: with no monitor and the switch
    // off it cannot be turned on; with no monitor and it on, turning off keeps the stored "old";
    // with one monitor, "old" is not listed, so m1 is saved; with two, the stored m2 is kept.
    void theSwitch_data()
    {
        QTest::addColumn<int>("monitors");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("switchable");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("monitorRow");
        QTest::addColumn<QString>("savedMonitor");
        const QString none = QStringLiteral("Nenhum segundo monitor encontrado neste equipamento.");
        const QString some = QStringLiteral("Mostra o vídeo e os produtos consumidos no monitor do cliente.");
        QTest::newRow("no monitor, off: cannot switch on") << 0 << false << false << none << false << "";
        QTest::newRow("no monitor, on: can switch off, monitor kept") << 0 << true << true << none << false << "old";
        QTest::newRow("one monitor, off") << 1 << false << true << some << false << "m1";
        QTest::newRow("two monitors, on") << 2 << true << true << some << true << "m2";
    }

    void theSwitch()
    {
        QFETCH(int, monitors);
        QFETCH(bool, on);
        QFETCH(bool, switchable);
        QFETCH(QString, note);
        QFETCH(bool, monitorRow);
        QFETCH(QString, savedMonitor);
        // The stored monitor is m2 only in the two-monitor row; otherwise it is "old", which is
        // not among the listed ids.
        m_fake.stored = settings(on, monitors == 2 ? QStringLiteral("m2") : QStringLiteral("old"), monitors);
        UiFixture ui;
        auto *page = new AppConfigsScreen(false);
        watch(Navigation::slidePush(ui.home, page));
        // The loading placeholder is present right after the push, before the load has answered.
        QVERIFY(page->body()->findChild<QWidget *>(QStringLiteral("secondScreenLoading")));
        QTRY_VERIFY(page->secondScreen().has_value());
        QCOMPARE(useSwitch(page)->isEnabled(), switchable);
        QCOMPARE(useSwitch(page)->isChecked(), on);
        QCOMPARE(switchRowOf(page, QStringLiteral("Usar segunda tela?"))->findChild<QLabel *>(QStringLiteral("switchNote"))->text(), note);
        QCOMPARE(find<QComboBox>(page, "monitorMenu") != nullptr, monitorRow);
        // A disabled switch is not clicked.
        if (!switchable)
            return;
        useSwitch(page)->click();
        QTRY_COMPARE(m_fake.saves.size(), 1);
        QCOMPARE(m_fake.saves[0].enabled, !on);
        QCOMPARE(m_fake.saves[0].monitor, savedMonitor);
    }

    // The stored id m9 is not listed, so the menu shows the first monitor's name, and a toggle
    // saves m1.
    void storedMonitorGoneShowsTheFirst()
    {
        m_fake.stored = settings(true, QStringLiteral("m9"), 2, m_video);
        UiFixture ui;
        auto *page = new AppConfigsScreen(false);
        watch(Navigation::slidePush(ui.home, page));
        QTRY_VERIFY(find<QComboBox>(page, "monitorMenu"));
        QCOMPARE(find<QComboBox>(page, "monitorMenu")->currentText(), QStringLiteral("Monitor 2 (1280x720)"));
        QCOMPARE(fieldValue(page, QStringLiteral("Vídeo exibido sem comanda aberta")), m_video);
        useSwitch(page)->click();
        QTRY_COMPARE(m_fake.saves.size(), 1);
        QCOMPARE(m_fake.saves[0].monitor, QStringLiteral("m1"));
    }

    // Every save fails here, yet both changes are saved in the order they were made, and the error
    // reaches the bar.
    void quickChangesSaveInOrder()
    {
        m_fake.stored = settings(true, QStringLiteral("m1"), 2, m_video);
        m_fake.saveError = QStringLiteral("host ocupado");
        UiFixture ui;
        auto *messages = new platform::ui::MessageBarHost(ui.window.get());
        auto *page = new AppConfigsScreen(false);
        watch(Navigation::slidePush(ui.home, page));
        QTRY_VERIFY(find<QComboBox>(page, "monitorMenu"));
        QComboBox *menu = find<QComboBox>(page, "monitorMenu");
        // Picking entry 1 chooses m2, so both saves carry m2; only the second one drops the video.
        emit menu->activated(1);
        find(page, "removeVideo")->click();
        QTRY_COMPARE(m_fake.saves.size(), 2);
        QCOMPARE(m_fake.saves[0].monitor, QStringLiteral("m2"));
        QCOMPARE(m_fake.saves[0].video, m_video);
        QCOMPARE(m_fake.saves[1].monitor, QStringLiteral("m2"));
        QCOMPARE(m_fake.saves[1].video, QString());
        QCOMPARE(messages->currentText(), QStringLiteral("Não foi possível aplicar a segunda tela: host ocupado"));
        // The card keeps what was chosen.
        QCOMPARE(fieldValue(page, QStringLiteral("Vídeo exibido sem comanda aberta")), QStringLiteral("Nenhum vídeo selecionado"));
    }

    void choosingAVideo_data()
    {
        // An empty tag stands for m_video, whose path is known only when the test runs.
        QTest::addColumn<QString>("picked"); // "<cancel>" for a cancelled dialog
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("refused");
        QTest::newRow("readable file") << QString() << true << false;
        QTest::newRow("cancelled") << "<cancel>" << false << false;
        QTest::newRow("missing file") << "/nao/existe.mp4" << false << true;
        QTest::newRow("relative path") << "clip.mp4" << false << true;
        QTest::newRow("a folder") << "/tmp" << false << true;
    }

    void choosingAVideo()
    {
        QFETCH(QString, picked);
        QFETCH(bool, saved);
        QFETCH(bool, refused);
        if (picked.isEmpty())
            picked = m_video;
        // For the cancel row the fake's video stays unset, which means a cancelled dialog.
        if (picked != QLatin1String("<cancel>"))
            m_fake.video = picked;
        m_fake.stored = settings(true, QStringLiteral("m1"), 1);
        UiFixture ui;
        auto *messages = new platform::ui::MessageBarHost(ui.window.get());
        auto *page = new AppConfigsScreen(false);
        watch(Navigation::slidePush(ui.home, page));
        QTRY_VERIFY(find(page, "chooseVideo"));
        find(page, "chooseVideo")->click();
        QCoreApplication::processEvents();
        QCOMPARE(m_fake.saves.size(), saved ? 1 : 0);
        if (saved)
            QCOMPARE(m_fake.saves[0].video, picked);
        // Each refused path is named in the message; the bar stays empty when the path is accepted
        // or the dialog is cancelled.
        QCOMPARE(messages->currentText(), refused ? QStringLiteral("Arquivo não encontrado ou sem leitura: ") + picked : QString());
    }

    // A screen being added or removed makes the page ask the host again. The page takes only the
    // new monitor list from the answer, never its on flag or its video, and nothing is saved.
    void monitorsThatComeAndGo()
    {
        m_fake.stored = settings(false, QString(), 0);
        UiFixture ui;
        auto *page = new AppConfigsScreen(false);
        watch(Navigation::slidePush(ui.home, page));
        QTRY_VERIFY(page->secondScreen().has_value());
        QVERIFY(!useSwitch(page)->isEnabled());
        // The host now reports a monitor (and other values the page must not take over).
        m_fake.stored = settings(true, QStringLiteral("m1"), 1, m_video);
        emit qGuiApp->screenAdded(QGuiApplication::primaryScreen());
        QTRY_VERIFY(useSwitch(page)->isEnabled());
        QVERIFY(!page->secondScreen()->enabled);
        QCOMPARE(page->secondScreen()->video, QString());
        m_fake.stored = settings(false, QString(), 0);
        emit qGuiApp->screenRemoved(QGuiApplication::primaryScreen());
        QTRY_VERIFY(!useSwitch(page)->isEnabled());
        QVERIFY(m_fake.saves.isEmpty());
    }

    // The fake's layout is cleared, and the field is expected to keep its loading text. A
    // cancelled pick sends nothing, a missing file is refused, and a readable file is sent once
    // and then shown.
    void labelLayout()
    {
        m_fake.layout = QString();
        UiFixture ui;
        auto *messages = new platform::ui::MessageBarHost(ui.window.get());
        auto *page = new AppConfigsScreen(false);
        watch(Navigation::slidePush(ui.home, page));
        QTRY_VERIFY(page->secondScreen().has_value());
        QCOMPARE(fieldValue(page, QStringLiteral("Layout da etiqueta (.xml / .bld)")), QStringLiteral("Carregando..."));

        find(page, "chooseLayout")->click(); // cancelled
        QCoreApplication::processEvents();
        QVERIFY(m_fake.layoutsSet.isEmpty());

        m_fake.layoutPicked = QStringLiteral("/nao/existe.bld");
        find(page, "chooseLayout")->click();
        QTRY_COMPARE(messages->currentText(), QStringLiteral("Arquivo não encontrado ou sem leitura: /nao/existe.bld"));
        QVERIFY(m_fake.layoutsSet.isEmpty());

        m_fake.layoutPicked = m_video;
        find(page, "chooseLayout")->click();
        QTRY_COMPARE(fieldValue(page, QStringLiteral("Layout da etiqueta (.xml / .bld)")), m_video);
        QCOMPARE(m_fake.layoutsSet, QStringList{m_video});
    }

    // A failed layout query leaves the field at its loading text.
    void failedLayoutQueryKeepsLoading()
    {
        m_fake.layoutFails = true;
        UiFixture ui;
        auto *page = new AppConfigsScreen(false);
        watch(Navigation::slidePush(ui.home, page));
        QTRY_VERIFY(page->secondScreen().has_value());
        QCoreApplication::processEvents();
        QCOMPARE(fieldValue(page, QStringLiteral("Layout da etiqueta (.xml / .bld)")), QStringLiteral("Carregando..."));
    }

    // The event holds the print open while the page's busy state and the disabled button are
    // checked; setting it lets the print finish, and the page then shows the service's message.
    void testLabel()
    {
        platform::Event release;
        m_fake.labelRelease = &release;
        m_fake.labelMessage = QStringLiteral("Etiqueta impressa! Peso não lido da balança.");
        UiFixture ui;
        auto *messages = new platform::ui::MessageBarHost(ui.window.get());
        auto *page = new AppConfigsScreen(false);
        watch(Navigation::slidePush(ui.home, page));
        QTRY_VERIFY(page->secondScreen().has_value());
        find(page, "printTestLabel")->click();
        QVERIFY(page->printingTestLabel());
        QVERIFY(!find(page, "printTestLabel")->isEnabled());
        find(page, "printTestLabel")->click(); // disabled: no second print
        QCOMPARE(m_fake.labels, 1);
        release.set();
        QTRY_VERIFY(!page->printingTestLabel());
        QVERIFY(find(page, "printTestLabel")->isEnabled());
        QCOMPARE(messages->currentText(), m_fake.labelMessage);
    }

    void screenshot()
    {
        // Two monitors with m1 stored, a video, and a layout, so every row of both cards appears
        // with a value in the shot.
        m_fake.stored = settings(true, QStringLiteral("m1"), 2, m_video);
        m_fake.layout = QStringLiteral("C:/Bizerba/layouts/padrao.bld");
        UiFixture ui;
        auto *page = new AppConfigsScreen(false);
        watch(Navigation::slidePush(ui.home, page));
        QTRY_VERIFY(find<QComboBox>(page, "monitorMenu"));
        QTRY_COMPARE(page->labelLayout(), m_fake.layout);
        // Deferred deletes are flushed and events processed so that only the settled page is
        // painted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        const QImage picture = ui.window->grab().toImage();
        QDir().mkpath(QStringLiteral(QUILLO_SHOTS_DIR));
        QVERIFY(picture.save(QStringLiteral(QUILLO_SHOTS_DIR "/general-bizerba-customer-label-1280x799.png")));

        // The customer screen and the label come right after the device, with what the host holds.
        settingstest::checkPageShown(ui.window.get(), page, picture,
                                     {"Dispositivo", "Segunda tela (cliente)", "Etiqueta (Bizerba)", QString::fromUtf8("Impressão"),
                                      "Funcionalidades", QString::fromUtf8("Balança")});
        QVERIFY(useSwitch(page)->isChecked());
        QCOMPARE(find<QComboBox>(page, "monitorMenu")->currentText(), QStringLiteral("Monitor 2 (1280x720)"));
        QCOMPARE(fieldValue(page, QString::fromUtf8("Vídeo exibido sem comanda aberta")), m_video);
        QCOMPARE(fieldValue(page, QStringLiteral("Layout da etiqueta (.xml / .bld)")), m_fake.layout);
        // Every button of the two sections is whole on the picture, inside its own card.
        const QRect window(QPoint(0, 0), ui.window->size());
        // Each button must be visible and lie wholly inside both the window and its nearest
        // sectionCard ancestor, found by walking up the parents.
        for (const char *name : {"removeVideo", "chooseVideo", "printTestLabel", "chooseLayout"}) {
            QPushButton *button = find(page, name);
            QVERIFY2(button && button->isVisible(), name);
            QWidget *card = button->parentWidget();
            while (card && card->objectName() != QLatin1String("sectionCard"))
                card = card->parentWidget();
            QVERIFY2(card, name);
            const QRect at(button->mapTo(ui.window.get(), QPoint(0, 0)), button->size());
            QVERIFY2(window.contains(at) && QRect(card->mapTo(ui.window.get(), QPoint(0, 0)), card->size()).contains(at), name);
        }
    }

private:
    QTemporaryDir m_dir;
    QString m_video;
    FakeHost m_fake;
};

QTEST_MAIN(TestSecondScreenSettings)
#include "tst_second_screen_settings.moc"
