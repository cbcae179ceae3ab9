// The general page's effects on the host and the scale, with the page left before they answer:
// the customer-screen settings, the label layout, the test label, the Bizerba-mode switch (its
// scale test and the stored mode), and the scale's own preferences. The host's side is a fake
// that, like the real services, tells when it is started inside a screen's task, and that holds
// its answer until the page has gone: the effect still runs to its end, and the page's answer
// (a message bar, a restart) never comes.

#include "settings_test_support.h"
#include "ui_test_support.h"

#include "../support/isolated_store.h"
#include "BaseConfigs/host_config.h"
#include "Screens/app_configs_screen.h"
#include "ball/ball_prefs.h"
#include "core/services/bizerba_prefs.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/preferences.h"
#include "platform/ui/message_bar_host.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>

class FakeSplash : public QWidget
{
    Q_OBJECT
};

namespace {

// What the host saw of each effect, and the one effect that holds its answer until the gate opens.
struct FakeHost
{
    QStringList started;
    QStringList finished;
    QString held;
    std::unique_ptr<platform::Event> gate = std::make_unique<platform::Event>();
    QString layoutFile;
};

FakeHost *g_host = nullptr;

// What every fake effect does: the check of the real services, then its answer, held while it
// is the effect held.
QCoro::Task<> run(QString what)
{
    platform::checkEffect(what);
    g_host->started << what;
    if (g_host->held == what)
        co_await *g_host->gate;
    g_host->finished << what;
}

QCoro::Task<SecondScreenPrefs> fakeLoad()
{
    SecondScreenPrefs prefs;
    prefs.monitor = QStringLiteral("m1");
    prefs.monitors << SecondScreenMonitor{QStringLiteral("m1"), QStringLiteral("Monitor 2 (1280x720)")};
    co_return prefs;
}

QCoro::Task<> fakeSaveSecondScreen(SecondScreenPrefs)
{
    co_await run(QStringLiteral("secondScreenSetConfig"));
}

QCoro::Task<QString> fakeGetLayout()
{
    QString path = g_host->layoutFile;
    co_return path;
}

QCoro::Task<std::optional<QString>> fakePickLayout()
{
    std::optional<QString> path = g_host->layoutFile;
    co_return path;
}

QCoro::Task<> fakeSetLayout(QString)
{
    co_await run(QStringLiteral("labelSetLayout"));
}

QCoro::Task<QString> fakePrint()
{
    co_await run(QStringLiteral("labelPrint"));
    QString message = QStringLiteral("Etiqueta impressa!");
    co_return message;
}

QCoro::Task<bool> fakeConnect()
{
    co_await run(QStringLiteral("scaleConnect"));
    co_return true;
}

QCoro::Task<> fakeSaveMode(bool enabled)
{
    co_await run(QStringLiteral("setBizerbaMode"));
    isBizerba = enabled;
}

enum class Effect { SecondScreen, LabelLayout, TestLabel, ModeOnScaleTest, ModeOffStored, ModeOnStored, ScaleSwitch, ReadingParameter };

QAbstractButton *named(QWidget *root, const QString &name)
{
    for (auto *button : root->findChildren<QAbstractButton *>(name)) {
        if (button->isVisibleTo(root))
            return button;
    }
    return nullptr;
}

// Switches the Bizerba mode and confirms.
void switchMode(UiFixture &ui, AppConfigsScreen *page)
{
    settingstest::switchOf(page, QString::fromUtf8("É Bizerba?"))->click();
    QVERIFY(QTest::qWaitFor([&] { return ui.navigator->depth() == 3; }));
    ui.window->findChild<QPushButton *>(QStringLiteral("Confirmar"))->click();
}

} // namespace

Q_DECLARE_METATYPE(Effect)

class TestSettingsEffects : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        testsupport::isolatePreferences(m_support);
        qputenv("QUILLO_DOCUMENTS_DIR", m_documents.path().toUtf8());
        qputenv("QUILLO_VERSION_SERVICE_HOST", "127.0.0.1:1");
        HostConfig::hostname = QStringLiteral("127.0.0.1:1");
        AppConfigsSeams seams;
        seams.loadSecondScreen = fakeLoad;
        seams.saveSecondScreen = fakeSaveSecondScreen;
        seams.getLayout = fakeGetLayout;
        seams.pickLayout = fakePickLayout;
        seams.setLayout = fakeSetLayout;
        seams.imprimirEtiquetaTeste = fakePrint;
        seams.connectBizerba = fakeConnect;
        seams.saveBizerbaMode = fakeSaveMode;
        seams.makeSplash = [] { return static_cast<QWidget *>(new FakeSplash); };
        AppConfigsScreen::setSeams(std::move(seams));
        m_layout = m_documents.filePath(QStringLiteral("etiqueta.xml"));
        QFile file(m_layout);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<layout/>");
    }

    void cleanupTestCase() { isBizerba = false; }

    void pageLeftBeforeTheAnswer_data()
    {
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<bool>("bizerba");
        QTest::addColumn<QString>("held"); // the effect whose answer comes after the page has gone
        QTest::addColumn<QStringList>("finished");
        QTest::newRow("customer screen saved") << Effect::SecondScreen << true << "secondScreenSetConfig" << QStringList{"secondScreenSetConfig"};
        QTest::newRow("label layout stored") << Effect::LabelLayout << true << "labelSetLayout" << QStringList{"labelSetLayout"};
        QTest::newRow("test label printed") << Effect::TestLabel << true << "labelPrint" << QStringList{"labelPrint"};
        // Left during the scale test: the test ends, and nothing is stored (the page is gone).
        QTest::newRow("Bizerba mode on, scale test") << Effect::ModeOnScaleTest << false << "scaleConnect" << QStringList{"scaleConnect"};
        QTest::newRow("Bizerba mode on, mode stored") << Effect::ModeOnStored << false << "setBizerbaMode"
                                                      << QStringList{"scaleConnect", "setBizerbaMode"};
        QTest::newRow("Bizerba mode off, mode stored") << Effect::ModeOffStored << true << "setBizerbaMode" << QStringList{"setBizerbaMode"};
        // Stored at once: nothing to hold; the page goes right after the tap.
        QTest::newRow("scale switched on") << Effect::ScaleSwitch << false << "" << QStringList{};
        QTest::newRow("reading parameter") << Effect::ReadingParameter << false << "" << QStringList{};
    }

    void pageLeftBeforeTheAnswer()
    {
        QFETCH(Effect, effect);
        QFETCH(bool, bizerba);
        QFETCH(QString, held);
        QFETCH(QStringList, finished);
        FakeHost host;
        host.held = held;
        host.layoutFile = m_layout;
        g_host = &host;
        isBizerba = bizerba;
        // The stepper rows show while the scale is on.
        BallPrefs::ballOn = bizerba || effect == Effect::ReadingParameter;
        BallLeituraPrefs::intervaloMs = 500;
        platform::ConsoleCapture console;
        UiFixture ui;
        auto *messages = new platform::ui::MessageBarHost(ui.window.get());
        auto *page = new AppConfigsScreen(false);
        QPointer<AppConfigsScreen> guard = page;
        watch(Navigation::slidePush(ui.home, page));
        ui.clock.advance(700);
        if (bizerba) {
            QTRY_VERIFY(page->secondScreen().has_value());
            QTRY_COMPARE(page->labelLayout(), m_layout);
        }

        switch (effect) {
        case Effect::SecondScreen:
            settingstest::switchOf(page, QStringLiteral("Usar segunda tela?"))->click();
            break;
        case Effect::LabelLayout:
            named(page->body(), QStringLiteral("chooseLayout"))->click();
            break;
        case Effect::TestLabel:
            named(page->body(), QStringLiteral("printTestLabel"))->click();
            break;
        case Effect::ModeOnScaleTest:
        case Effect::ModeOnStored:
        case Effect::ModeOffStored:
            switchMode(ui, page);
            break;
        case Effect::ScaleSwitch:
            settingstest::switchOf(page, QStringLiteral("Balança ativa:"))->click();
            break;
        case Effect::ReadingParameter: {
            QWidget *row = nullptr;
            for (QWidget *r : page->body()->findChildren<QWidget *>(QStringLiteral("stepperRow")))
                if (r->accessibleName() == QStringLiteral("Tempo entre leituras"))
                    row = r;
            QVERIFY(row);
            row->findChild<QToolButton *>(QStringLiteral("stepPlus"))->click();
            break;
        }
        }
        if (!held.isEmpty()) {
            QTRY_VERIFY(host.started.contains(held));
            QVERIFY(!host.finished.contains(held));
        }
        const QString bar = messages->currentText();

        while (ui.navigator->depth() > 1)
            ui.navigator->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
        host.gate->set();
        QTRY_COMPARE(host.finished, finished);
        // The page's answer never comes: no restart, no message bar, no further effect.
        for (int i = 0; i < 10; ++i)
            ui.clock.advance(100);
        QTest::qWait(20);
        QCOMPARE(host.started, finished);
        QCOMPARE(ui.navigator->routeNames(), QStringList{QStringLiteral("HomePage")});
        QCOMPARE(messages->currentText(), bar);
        switch (effect) {
        case Effect::ModeOnStored:
        case Effect::ModeOffStored:
            QCOMPARE(isBizerba, !bizerba);
            break;
        case Effect::ScaleSwitch:
            QCOMPARE(platform::Preferences::instance().getBool(QStringLiteral("ballOn")), std::optional<bool>(true));
            break;
        case Effect::ReadingParameter:
            QCOMPARE(platform::Preferences::instance().getInt(QStringLiteral("ballIntervaloMs")), std::optional<qint64>(600));
            break;
        default:
            break;
        }
        QVERIFY2(!console.anyContains(QStringLiteral("Erro não tratado")), qPrintable(console.lines().join(u'\n')));
        QVERIFY2(!console.anyContains(QStringLiteral("tarefa de tela")), qPrintable(console.lines().join(u'\n')));
        g_host = nullptr;
    }

private:
    QTemporaryDir m_support;
    QTemporaryDir m_documents;
    QString m_layout;
};

QTEST_MAIN(TestSettingsEffects)
#include "tst_settings_effects.moc"
