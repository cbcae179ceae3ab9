// The start-up screen by finger, on a screen too small for its error panel with the technical
// details open: the screen follows a drag and a drag that begins on a button clicks nothing, a tap
// still opens the details, and the details box scrolls by finger and selects on a long press.

#include "splash_harness.h"

#include "../support/text_by_finger.h"

#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>

using namespace platform;

namespace {

QScroller::State scrollerState(QAbstractScrollArea *area)
{
    return QScroller::scroller(area->viewport())->state();
}

// The start-up stopped on a refused connection, its details opened by a tap.
void stopWithDetails(SplashHarness &h)
{
    h.behaviour[QStringLiteral("Funcionários")] = harness::fails(ConnectionError("Connection refused"));
    h.start();
    auto *toggle = h.find<QPushButton>(QStringLiteral("detalhesToggle"));
    QVERIFY(toggle);
    touchscreen::tap(toggle, toggle->rect().center());
    settle();
    QVERIFY(h.find(QStringLiteral("detalhesTexto")));
}

} // namespace

class TestSplashTouch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Before any screen is built: lists built without a touch screen take mouse drags.
        touchscreen::device();
        QVERIFY(!ui::touch::touchArrivesAsMouse());
    }

    void theScreenFollowsAFinger()
    {
        SplashHarness h(QSize(800, 480));
        stopWithDetails(h);
        if (QTest::currentTestFailed())
            return;
        auto *scroll = h.splash->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QScrollBar *bar = scroll->verticalScrollBar();
        QVERIFY(bar->maximum() > 100);
        QWidget *viewport = scroll->viewport();

        // Dragged up from the background beside the card: the screen follows.
        const QPoint from(60, viewport->height() - 40);
        touchscreen::drag(viewport, from, from - QPoint(0, 200));
        QTRY_COMPARE(scrollerState(scroll), QScroller::Inactive);
        QVERIFY2(bar->value() >= 150, qPrintable(QString::number(bar->value())));

        // Dragged on up from "Tentar novamente": the screen follows and nothing runs again.
        auto *tentar = h.find<QPushButton>(QStringLiteral("tentarNovamente"));
        const QPoint onButton = tentar->mapTo(viewport, tentar->rect().center());
        QVERIFY(viewport->rect().adjusted(0, 0, 0, -20).contains(onButton));
        const int before = bar->value();
        touchscreen::drag(viewport, onButton, onButton - QPoint(0, 60));
        QTRY_COMPARE(scrollerState(scroll), QScroller::Inactive);
        settle();
        QVERIFY2(bar->value() > before + 40, qPrintable(QString::number(bar->value())));
        QCOMPARE(h.calls[QStringLiteral("Funcionários")], 1);
        QVERIFY(h.state().etapaFalha());
    }

    void theDetailsScrollAndSelectByFinger()
    {
        SplashHarness h(QSize(800, 480));
        stopWithDetails(h);
        if (QTest::currentTestFailed())
            return;
        auto *text = h.find<QPlainTextEdit>(QStringLiteral("detalhesTexto"));
        auto *screen = h.splash->findChild<QScrollArea *>();
        screen->ensureWidgetVisible(h.find(QStringLiteral("detalhesBox")));
        settle();
        const int screenAt = screen->verticalScrollBar()->value();
        const QString fault = touchscreen::readByFinger(text, [&](qint64 ms) { h.installed.clock.advance(ms); });
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // The finger moved the box, not the screen around it.
        QCOMPARE(screen->verticalScrollBar()->value(), screenAt);
    }
};

QTEST_MAIN(TestSplashTouch)
#include "tst_splash_touch.moc"
