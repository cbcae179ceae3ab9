// What the window shows of the start-up screen, read back from the window itself (a grab of the
// window from its screen, which gives what was last painted into it), never from grab(), which
// paints everything afresh and so cannot see a part that nothing repainted: a panel that grows a
// card already on screen leaves none of the card's old shadow behind, and a host call that holds
// the one thread (a Bizerba scale's long claim) finds the step it was made for already painted.

#include "splash_harness.h"

#include "hosttest.h"
#include "oposdriver.h"
#include "settings.h"

#include "ball/ball_prefs.h"
#include "ball/bizerba_ball.h"
#include "core/services/bizerba_prefs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QWindow>

using namespace platform;

namespace {

// What the window shows now.
QImage shownFrame(QWidget *window)
{
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// What it shows once all of it is painted again.
QImage repaintedFrame(QWidget *window)
{
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The smallest rectangle that holds every pixel in which the two frames differ; empty when they
// agree.
QRect differing(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.rect() | b.rect();
    QRect found;
    for (int y = 0; y < a.height(); ++y) {
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (ra[x] != rb[x])
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

// Keeps both frames for review when they differ, and says where.
QString compared(const QString &name, const QImage &shown, const QImage &repainted)
{
    const QRect where = differing(shown, repainted);
    if (where.isEmpty())
        return {};
    const QString dir = QStringLiteral(STARTUP_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    shown.save(dir + QStringLiteral("/frames-%1-shown.png").arg(name));
    repainted.save(dir + QStringLiteral("/frames-%1-repainted.png").arg(name));
    return QStringLiteral("the window differs from a full repaint in x %1-%2, y %3-%4")
        .arg(where.left())
        .arg(where.right())
        .arg(where.top())
        .arg(where.bottom());
}

} // namespace

class TestSplashFrames : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        isBizerba = false;
        BallPrefs::ballOn = false;
        BizerbaBall::connected = false;
    }

    void aPanelOverACardOnScreenLeavesNoShadowBehind_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("details");
        QTest::addColumn<QString>("shot");
        QTest::addColumn<QSize>("size");
        QTest::newRow("refused connection: the error panel") << "Funcionários" << false << "error" << QSize(1280, 800);
        // On a screen tall enough that the scroll area does not take a scroll bar, which repaints all.
        QTest::newRow("its technical details opened") << "Funcionários" << true << "details" << QSize(1280, 1024);
        QTest::newRow("an optional step: the warnings panel") << "Taras" << false << "warnings" << QSize(1280, 800);
    }

    void aPanelOverACardOnScreenLeavesNoShadowBehind()
    {
        QFETCH(QString, step);
        QFETCH(bool, details);
        QFETCH(QString, shot);
        QFETCH(QSize, size);
        SplashHarness h(size);
        auto gate = std::make_shared<Event>();
        h.behaviour[step] = harness::waits(gate, std::make_exception_ptr(ConnectionError("refused")));
        h.start();
        QVERIFY(QTest::qWaitForWindowExposed(&h.navigator));
        QVERIFY(h.splash->montado());
        settle();
        const int before = h.find(QStringLiteral("progressCard"))->height();

        // The card is on screen when the step fails and its panel grows it.
        gate->set();
        settle();
        QVERIFY(h.find(h.state().etapaFalha() ? QStringLiteral("painelErro") : QStringLiteral("painelAvisos")));
        if (details) {
            // The card with its panel, all painted; then the details grow it again.
            h.navigator.repaint();
            h.click(QStringLiteral("detalhesToggle"));
            QVERIFY(h.find(QStringLiteral("detalhesBox")));
        }
        QVERIFY(h.find(QStringLiteral("progressCard"))->height() > before);
        const QImage shown = shownFrame(&h.navigator);
        QDir().mkpath(QStringLiteral(STARTUP_SCREENSHOT_DIR));
        const QString fault = compared(shot, shown, repaintedFrame(&h.navigator));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(shown.save(QStringLiteral(STARTUP_SCREENSHOT_DIR "/frames-%1.png").arg(shot)));
    }

    // In Bizerba mode the start-up's scale step claims the scale through the host, which answers
    // on this thread and holds it for as long as the claim takes. The window meanwhile shows what
    // was painted before the call: the scale step, not the downloads that came before it.
    void theFrameHeldByALongScaleClaimShowsTheStepItWaitsOn()
    {
        constexpr int claimMillis = 400;
        SimFixture sim(QJsonObject{{QStringLiteral("claimDelayMs"), claimMillis}});
        QVERIFY(sim.ok);
        OposDriver driver;
        engine::InProcessMessenger messenger;
        AppContext context{messenger.appEnd(), QString()};
        context.makeMainEngine();
        SplashHarness h;
        BizerbaServices services;
        services.driver = &driver;
        services.hardwareId = [] { return QByteArrayLiteral("4C4C4544-0051-3510-8052-B4C04F4E3732"); };
        RegisterBizerbaChannel(messenger.hostEnd(), &h.navigator, services);
        QVERIFY(WriteBizerbaMode(true));

        // The frame on screen when the claim reaches the host, and the same screen painted afresh.
        QImage shown;
        QImage repainted;
        Status scaleStep = Status::pendente;
        qint64 heldMillis = -1;
        engine::MethodChannel watcher(messenger.hostEnd(), BizerbaChannelName);
        watcher.setMethodCallHandler([&](const engine::MethodCall &call, engine::MethodReply reply) {
            if (call.method == u"scaleConnect" && shown.isNull()) {
                shown = shownFrame(&h.navigator);
                repainted = repaintedFrame(&h.navigator);
                scaleStep = h.statusOf(QStringLiteral("Conectando balança"));
                QElapsedTimer held;
                held.start();
                HandleBizerbaCall(call, reply);
                heldMillis = held.elapsed();
                return;
            }
            HandleBizerbaCall(call, reply);
        });

        h.behaviour[QStringLiteral("Configurando segunda tela")] = harness::succeed;
        auto downloads = std::make_shared<Event>();
        h.behaviour[QStringLiteral("Digitais")] = harness::waits(downloads);
        h.start();
        QVERIFY(QTest::qWaitForWindowExposed(&h.navigator));
        QVERIFY(h.splash->montado());
        QVERIFY(isBizerba);
        settle();
        QCOMPARE(h.statusOf(QStringLiteral("Digitais")), Status::executando);

        downloads->set();
        QTRY_VERIFY(!shown.isNull());
        QCOMPARE(scaleStep, Status::executando);
        QVERIFY2(heldMillis >= claimMillis, qPrintable(QString::number(heldMillis)));
        const QString fault = compared(QStringLiteral("claim"), shown, repainted);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QTRY_VERIFY(BizerbaBall::connected);
        QDir().mkpath(QStringLiteral(STARTUP_SCREENSHOT_DIR));
        QVERIFY(shown.save(QStringLiteral(STARTUP_SCREENSHOT_DIR "/frames-during-the-claim.png")));
    }
};

QTEST_MAIN(TestSplashFrames)
#include "tst_splash_frames.moc"
