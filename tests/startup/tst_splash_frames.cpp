// What the window shows of the start-up screen, read back from the window itself (a grab of the
// window from its screen, which gives what was last painted into it), never from grab(), which
// paints everything afresh and so cannot see a part that nothing repainted: a panel that grows a
// card already on screen leaves none of the card's old shadow behind.

#include "splash_harness.h"

#include <QDir>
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
};

QTEST_MAIN(TestSplashFrames)
#include "tst_splash_frames.moc"
