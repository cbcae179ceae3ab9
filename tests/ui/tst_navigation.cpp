// The navigation rules: the double-tap guard, the mounted test, results of closed pages, the
// stack tests, the way back to a given screen, and the slide transition.

#include "ui_test_support.h"

#include "platform/guarded_zone.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QVariantAnimation>
#include <QtTest>

class PageA : public QWidget
{
    Q_OBJECT
};

class PageB : public QWidget
{
    Q_OBJECT
};

class ProductsPage : public QWidget
{
    Q_OBJECT
};

using platform::ui::RouteEnd;

namespace {

QWidget *topPage(platform::ui::Navigator *navigator)
{
    return navigator->topRoute() ? navigator->topRoute()->page : nullptr;
}

} // namespace

class TestNavigation : public QObject
{
    Q_OBJECT

private slots:
    void guardAcceptsOnlyPushesFarEnoughFromTheLastAccepted_data();
    void guardAcceptsOnlyPushesFarEnoughFromTheLastAccepted();
    void pushAndRemoveUntilIsGuardedToo();
    void pushFromAClosedScreenDoesNothingButCountsForTheGuard();
    void wallClockStepsDoNotMoveTheGuard_data();
    void wallClockStepsDoNotMoveTheGuard();
    void popHandsTheResultToThePusher();
    void isCurrentTestsTheRouteHoldingTheContext();
    void popAndCanPopOnTheOnlyRoute();
    void pushReturningTo_data();
    void pushReturningTo();
    void unguardedPushOpensTheHomeScreenOnce();
    void pendingPushesEndWithNoneWhenTheNavigatorGoes();
    void pushesTellHowTheRouteEnded_data();
    void pushesTellHowTheRouteEnded();
    void removedRoutesCompleteOnceTheNewRouteStands();
    void aClaimRefusedChangesNothingAndIsUsedOnce();
    void removalBringsNoWayBack();
    void topRouteTakesTheFocus();
    void pageSlidesInOnAnEaseCurveAndBackOut();
    // Last: it ends with a resume left queued, as the program's exit does.
    void routesAwaitedWhenTheWindowClosesAtExit();
};

void TestNavigation::guardAcceptsOnlyPushesFarEnoughFromTheLastAccepted_data()
{
    QTest::addColumn<QList<int>>("tapsAt");
    QTest::addColumn<QList<bool>>("accepted");
    QTest::newRow("two taps 300 ms apart") << QList<int>{0, 300} << QList<bool>{true, false};
    QTest::newRow("599 ms is too soon") << QList<int>{0, 599} << QList<bool>{true, false};
    QTest::newRow("600 ms is enough") << QList<int>{0, 600} << QList<bool>{true, true};
    QTest::newRow("refused taps do not restart the wait")
        << QList<int>{0, 500, 1000, 1500, 2000} << QList<bool>{true, false, true, false, true};
    QTest::newRow("same event turn") << QList<int>{0, 0} << QList<bool>{true, false};
}

void TestNavigation::guardAcceptsOnlyPushesFarEnoughFromTheLastAccepted()
{
    QFETCH(QList<int>, tapsAt);
    QFETCH(QList<bool>, accepted);
    UiFixture ui;
    int now = 0;
    for (int i = 0; i < tapsAt.size(); ++i) {
        ui.clock.advance(tapsAt[i] - now);
        now = tapsAt[i];
        const int before = ui.navigator->depth();
        QPointer<QWidget> page = new PageA;
        auto outcome = watch(Navigation::slidePush(ui.home, page));
        QCOMPARE(ui.navigator->depth() == before + 1, accepted[i]);
        // A refused push completes at once with none and does not keep the page it was given.
        QCOMPARE(outcome->done, !accepted[i]);
        if (!accepted[i]) {
            QVERIFY(!outcome->value.isValid());
            QVERIFY(page.isNull());
        }
    }
}

void TestNavigation::pushAndRemoveUntilIsGuardedToo()
{
    UiFixture ui;
    auto first = watch(Navigation::slidePush(ui.home, new PageA));
    ui.clock.advance(300);
    auto refused = watch(Navigation::slidePushAndRemoveUntil(ui.home, new PageB));
    QVERIFY(refused->done);
    QCOMPARE(ui.navigator->routeNames(), (QStringList{"HomePage", "PageA"}));

    ui.clock.advance(300);
    auto accepted = watch(Navigation::slidePushAndRemoveUntil(ui.home, new PageB));
    QCOMPARE(ui.navigator->routeNames(), QStringList{"PageB"});
    QVERIFY(!accepted->done);
    // Checked before the event loop turns: the home page is deleted on a later turn.
    QVERIFY(!Navigation::mounted(ui.home));
    // The routes taken away are over for whoever waited on them, from the event loop.
    QVERIFY(!first->done);
    QTRY_VERIFY(first->done);
    QVERIFY(!first->value.isValid());
}

void TestNavigation::pushFromAClosedScreenDoesNothingButCountsForTheGuard()
{
    UiFixture ui;
    watch(Navigation::slidePush(ui.home, new PageA));
    auto *closed = topPage(ui.navigator);
    Navigation::pop(closed);
    QVERIFY(!Navigation::mounted(closed));

    ui.clock.advance(600);
    auto fromClosed = watch(Navigation::slidePush(closed, new PageB));
    QVERIFY(fromClosed->done);
    QVERIFY(!fromClosed->value.isValid());
    QCOMPARE(ui.navigator->routeNames(), QStringList{"HomePage"});

    // That dropped push was accepted by the guard: the next tap 300 ms later is refused...
    ui.clock.advance(300);
    watch(Navigation::slidePush(ui.home, new PageB));
    QCOMPARE(ui.navigator->depth(), 1);
    // ...and one 600 ms after the dropped push goes through.
    ui.clock.advance(300);
    watch(Navigation::slidePush(ui.home, new PageB));
    QCOMPARE(ui.navigator->routeNames(), (QStringList{"HomePage", "PageB"}));
}

void TestNavigation::wallClockStepsDoNotMoveTheGuard_data()
{
    QTest::addColumn<qint64>("wallStepMillis");
    QTest::addColumn<int>("elapsed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("clock set back an hour, 600 ms later") << qint64(-3600000) << 600 << true;
    QTest::newRow("clock set back a second, 600 ms later") << qint64(-1000) << 600 << true;
    QTest::newRow("clock set forward an hour, 100 ms later") << qint64(3600000) << 100 << false;
}

void TestNavigation::wallClockStepsDoNotMoveTheGuard()
{
    QFETCH(qint64, wallStepMillis);
    QFETCH(int, elapsed);
    QFETCH(bool, accepted);
    UiFixture ui;
    watch(Navigation::slidePush(ui.home, new PageA));
    ui.clock.setWallTime(ui.clock.now().addMSecs(wallStepMillis));
    ui.clock.advance(elapsed);
    watch(Navigation::slidePush(ui.home, new PageB));
    QCOMPARE(ui.navigator->depth() == 3, accepted);
}

void TestNavigation::popHandsTheResultToThePusher()
{
    UiFixture ui;
    auto text = watch(Navigation::slidePush(ui.home, new PageA));
    QVERIFY(!text->done);
    Navigation::pop<QString>(topPage(ui.navigator), QStringLiteral("pesado"));
    QTRY_VERIFY(text->done);
    QCOMPARE(text->value.toString(), QStringLiteral("pesado"));

    ui.clock.advance(600);
    auto none = watch(Navigation::slidePush(ui.home, new PageA));
    Navigation::pop(topPage(ui.navigator));
    QTRY_VERIFY(none->done);
    QVERIFY(!none->value.isValid());
    QCOMPARE(ui.navigator->routeNames(), QStringList{"HomePage"});
}

void TestNavigation::isCurrentTestsTheRouteHoldingTheContext()
{
    UiFixture ui;
    watch(Navigation::slidePush(ui.home, new ProductsPage));
    auto *products = topPage(ui.navigator);
    auto *field = new QWidget(products);
    QVERIFY(Navigation::isCurrent<ProductsPage>(products));
    QVERIFY(Navigation::isCurrent<ProductsPage>(field));
    QVERIFY(!Navigation::isCurrent<HomePage>(products));
    // The route holding the context is what counts, not whether it is on top.
    QVERIFY(Navigation::isCurrent<HomePage>(ui.home));

    auto *dialogContent = new QWidget;
    auto *inDialog = new QWidget(dialogContent);
    watch(platform::ui::showDialog(products, dialogContent));
    QVERIFY(Navigation::mounted(inDialog));
    QVERIFY(!Navigation::isCurrent<ProductsPage>(inDialog));
    QVERIFY(Navigation::isCurrent<ProductsPage>(products));

    Navigation::pop(inDialog);
    Navigation::pop(products);
    QVERIFY(!Navigation::isCurrent<ProductsPage>(products));
}

void TestNavigation::popAndCanPopOnTheOnlyRoute()
{
    UiFixture ui;
    QVERIFY(!Navigation::canPop(ui.home));
    Navigation::pop(ui.home);
    QCOMPARE(ui.navigator->routeNames(), QStringList{"HomePage"});
    QVERIFY(Navigation::mounted(ui.home));

    watch(Navigation::slidePush(ui.home, new PageA));
    auto *page = topPage(ui.navigator);
    QVERIFY(Navigation::canPop(ui.home));
    QVERIFY(Navigation::canPop(page));
    Navigation::pop(page);
    QVERIFY(!Navigation::canPop(page));
    QVERIFY(!Navigation::canPop(ui.home));
    auto *loose = new QWidget;
    QVERIFY(!Navigation::canPop(loose));
    QVERIFY(!Navigation::mounted(loose));
    delete loose;
}

void TestNavigation::pushReturningTo_data()
{
    QTest::addColumn<bool>("fromProducts");
    QTest::addColumn<bool>("guardBusy");
    QTest::newRow("already on the products screen") << true << false;
    QTest::newRow("from another screen") << false << false;
    QTest::newRow("from another screen, first push refused") << false << true;
}

void TestNavigation::pushReturningTo()
{
    QFETCH(bool, fromProducts);
    QFETCH(bool, guardBusy);
    UiFixture ui;
    QWidget *context = ui.home;
    if (fromProducts) {
        watch(Navigation::slidePush(ui.home, new ProductsPage));
        context = topPage(ui.navigator);
        ui.clock.advance(600);
    }
    if (guardBusy) {
        // A push 100 ms ago keeps the guard closed for the first page.
        watch(Navigation::slidePush(context, new PageB));
        Navigation::pop(topPage(ui.navigator));
        ui.clock.advance(100);
    }
    const QStringList before = ui.navigator->routeNames();

    int built = 0;
    auto result = watch(Navigation::slidePushReturningTo<QString, ProductsPage>(context, new PageA, [&built] {
        ++built;
        return new ProductsPage;
    }));
    if (guardBusy) {
        // Skipped at once; the way back is pushed all the same, without the guard.
        QCOMPARE(ui.navigator->routeNames(), before + QStringList{"ProductsPage"});
    } else {
        QCOMPARE(ui.navigator->routeNames(), before + QStringList{"PageA"});
        // The page closes at once, well within 600 ms: the way back must not be guarded.
        Navigation::pop<QString>(topPage(ui.navigator), QStringLiteral("1.250"));
        QTRY_COMPARE(ui.navigator->routeNames(), fromProducts ? before : before + QStringList{"ProductsPage"});
    }
    QCOMPARE(built, fromProducts ? 0 : 1);
    // The result comes once the way back is closed too.
    QTRY_COMPARE(result->done, fromProducts);
    if (!fromProducts) {
        Navigation::pop(topPage(ui.navigator));
        QTRY_VERIFY(result->done);
    }
    QCOMPARE(result->value, guardBusy ? std::nullopt : std::optional<QString>(QStringLiteral("1.250")));
}

void TestNavigation::unguardedPushOpensTheHomeScreenOnce()
{
    UiFixture ui;
    watch(Navigation::slidePush(ui.home, new PageA));
    auto *startup = topPage(ui.navigator);
    // Something else put a page over the start-up screen 100 ms before start-up ends.
    ui.clock.advance(600);
    watch(Navigation::slidePush(startup, new PageA));
    ui.clock.advance(100);
    watch(Navigation::slidePushUnguarded(startup, new PageB));
    QCOMPARE(ui.navigator->routeNames(), (QStringList{"HomePage", "PageA", "PageA", "PageB"}));

    // It counts as the last push: 550 ms after it (650 after the other page) is too soon.
    ui.clock.advance(550);
    watch(Navigation::slidePush(topPage(ui.navigator), new PageA));
    QCOMPARE(ui.navigator->depth(), 4);

    // A second tap while that home screen is up opens nothing more.
    ui.clock.advance(1000);
    QPointer<QWidget> second = new PageB;
    auto again = watch(Navigation::slidePushUnguarded(startup, second));
    QVERIFY(again->done);
    QVERIFY(second.isNull());
    QCOMPARE(ui.navigator->depth(), 4);

    // From a screen that is gone, nothing opens either.
    Navigation::pop(startup);
    Navigation::pop(startup);
    Navigation::pop(startup);
    QVERIFY(!Navigation::mounted(startup));
    watch(Navigation::slidePushUnguarded(startup, new PageB));
    QCOMPARE(ui.navigator->routeNames(), QStringList{"HomePage"});
}

void TestNavigation::pendingPushesEndWithNoneWhenTheNavigatorGoes()
{
    auto ui = std::make_unique<UiFixture>();
    auto pending = watch(Navigation::slidePush(ui->home, new PageA));
    QVERIFY(!pending->done);
    ui->window.reset();
    // The pusher resumes on a later turn of the event loop, never inside the navigator's destructor.
    QVERIFY(!pending->done);
    QTRY_VERIFY(pending->done);
    ui.reset();
    QVERIFY(!pending->value.isValid());
}

void TestNavigation::pageSlidesInOnAnEaseCurveAndBackOut()
{
    UiFixture ui;
    platform::ui::Navigator::setAnimationsEnabled(true);
    watch(Navigation::slidePush(ui.home, new PageA));
    auto *page = topPage(ui.navigator);
    const int width = ui.navigator->width();
    QCOMPARE(page->x(), width);
    QVERIFY(ui.home->isVisible());

    auto animations = ui.navigator->findChildren<QVariantAnimation *>();
    QCOMPARE(animations.size(), 1);
    QCOMPARE(animations[0]->duration(), 260);
    animations[0]->setCurrentTime(130);
    // Half way in time the ease curve has covered most of the way.
    QVERIFY2(page->x() < width / 4, qPrintable(QString::number(page->x())));
    QVERIFY(page->x() > 0);
    animations[0]->setCurrentTime(260);
    QCOMPARE(page->x(), 0);
    QVERIFY(!ui.home->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QPointer<QWidget> closing = page;
    Navigation::pop(page);
    // Closed at once for the stack, still drawn while it slides back out.
    QVERIFY(!Navigation::mounted(closing));
    QVERIFY(ui.home->isVisible());
    QVERIFY(!closing.isNull());
    animations = ui.navigator->findChildren<QVariantAnimation *>();
    QCOMPARE(animations.size(), 1);
    // Backwards: the same curve played from its end, so the page leaves slowly, then fast.
    animations[0]->setCurrentTime(195);
    QVERIFY2(closing->x() < width / 8, qPrintable(QString::number(closing->x())));
    animations[0]->setCurrentTime(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(closing.isNull());
}

void TestNavigation::pushesTellHowTheRouteEnded_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("how");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("popped with a value") << "pop value" << int(RouteEnd::How::Popped) << QVariant(QStringLiteral("ok"));
    QTest::newRow("popped with none") << "pop" << int(RouteEnd::How::Popped) << QVariant();
    QTest::newRow("refused by the guard") << "refuse" << int(RouteEnd::How::Refused) << QVariant();
    QTest::newRow("removed with the stack") << "remove all" << int(RouteEnd::How::Removed) << QVariant();
    QTest::newRow("its page destroyed") << "destroy" << int(RouteEnd::How::Removed) << QVariant();
    QTest::newRow("navigator gone") << "navigator gone" << int(RouteEnd::How::Removed) << QVariant();
}

void TestNavigation::pushesTellHowTheRouteEnded()
{
    QFETCH(QString, ending);
    QFETCH(int, how);
    QFETCH(QVariant, value);
    auto ui = std::make_unique<UiFixture>();
    if (ending == "refuse")
        watch(Navigation::slidePush(ui->home, new PageB));
    auto end = watch(Navigation::slidePush(Navigation::claimPush(), ui->home, new PageA));
    QWidget *page = topPage(ui->navigator);
    ui->clock.advance(600);
    if (ending == "pop value")
        Navigation::pop<QString>(page, QStringLiteral("ok"));
    else if (ending == "pop")
        Navigation::pop(page);
    else if (ending == "remove all")
        watch(Navigation::slidePushAndRemoveUntil(Navigation::claimPush(), page, new PageB));
    else if (ending == "destroy")
        delete page;
    else if (ending == "navigator gone")
        ui.reset();
    QCoreApplication::processEvents();
    QVERIFY(end->done);
    QCOMPARE(int(end->value.how), how);
    QCOMPARE(end->value.value, value);
    QCOMPARE(end->value.popped(), how == int(RouteEnd::How::Popped));
}

void TestNavigation::removedRoutesCompleteOnceTheNewRouteStands()
{
    UiFixture ui;
    // What a screen does when it is "returned to" must not run inside the push that removes it,
    // nor see the old stack.
    QStringList seen;
    auto returnStep = [](platform::ui::Navigator *navigator, QCoro::Task<RouteEnd> push, QStringList *seen) -> QCoro::Task<> {
        const RouteEnd end = co_await push;
        *seen << navigator->routeNames().join(QLatin1Char(',')) + (end.popped() ? " popped" : " removed");
    };
    auto step = returnStep(ui.navigator, Navigation::slidePush(Navigation::claimPush(), ui.home, new PageA), &seen);
    ui.clock.advance(600);
    watch(Navigation::slidePushAndRemoveUntil(Navigation::claimPush(), topPage(ui.navigator), new PageB));
    QVERIFY(seen.isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(seen, QStringList{"PageB removed"});
}

void TestNavigation::aClaimRefusedChangesNothingAndIsUsedOnce()
{
    UiFixture ui;
    PushClaim first = Navigation::claimPush();
    QVERIFY(bool(first));
    ui.clock.advance(599);
    QVERIFY(!Navigation::claimPush());
    ui.clock.advance(1);
    // The accepted claim is what the guard counted: 600 ms after it, a new claim goes through.
    PushClaim second = Navigation::claimPush();
    QVERIFY(bool(second));
    watch(Navigation::slidePush(std::move(second), ui.home, new PageA));
    QCOMPARE(ui.navigator->depth(), 2);
    // A claim pushes one page: the moved-from claim pushes nothing.
    QPointer<QWidget> extra = new PageB;
    auto again = watch(Navigation::slidePush(std::move(second), ui.home, extra));
    QVERIFY(again->done);
    QCOMPARE(int(again->value.how), int(RouteEnd::How::Refused));
    QVERIFY(extra.isNull());
    QCOMPARE(ui.navigator->depth(), 2);
}

void TestNavigation::removalBringsNoWayBack()
{
    UiFixture ui;
    int built = 0;
    auto result = watch(Navigation::slidePushReturningTo<QString, ProductsPage>(ui.home, new PageA, [&built] {
        ++built;
        return new ProductsPage;
    }));
    ui.clock.advance(600);
    watch(Navigation::slidePushAndRemoveUntil(topPage(ui.navigator), new PageB));
    QCoreApplication::processEvents();
    QVERIFY(result->done);
    QCOMPARE(built, 0);
    QCOMPARE(ui.navigator->routeNames(), QStringList{"PageB"});
}

void TestNavigation::topRouteTakesTheFocus()
{
    UiFixture ui;
    QApplication::setActiveWindow(ui.window.get());
    auto *page = new PageA;
    auto *field = new QLineEdit(page);
    page->setFocusProxy(field);
    watch(Navigation::slidePush(ui.home, page));
    QCOMPARE(QApplication::focusWidget(), field);

    // A sheet takes none: the field being typed keeps it.
    auto *sheetContent = new QWidget;
    sheetContent->setFixedHeight(100);
    watch(platform::ui::showBottomSheet(page, sheetContent));
    QCOMPARE(QApplication::focusWidget(), field);
    Navigation::pop(sheetContent);

    // A dialog on top takes it from the covered field; its own named field gets it.
    auto *dialogContent = new QWidget;
    auto *code = new QLineEdit(dialogContent);
    dialogContent->setFocusProxy(code);
    watch(platform::ui::showDialog(page, dialogContent));
    QCOMPARE(QApplication::focusWidget(), code);
    // Closed, the page below becomes the top route again and its field gets the focus back.
    Navigation::pop(dialogContent);
    QCOMPARE(QApplication::focusWidget(), field);

    // The window's own focus call (the host's on each activation) reaches the top route.
    ui.window->setFocusProxy(ui.navigator);
    field->clearFocus();
    ui.window->setFocus();
    QCOMPARE(QApplication::focusWidget(), field);
}

// The window closes with its routes still awaited and the event loop never turns again: the
// resumes the navigator queued are dropped with the program. The tasks they would resume must
// not show as leaked (under the sanitizer round, a leak report fails this program).
void TestNavigation::routesAwaitedWhenTheWindowClosesAtExit()
{
    platform::ui::Navigator::setAnimationsEnabled(false);
    auto window = std::make_unique<QWidget>();
    auto *navigator = new platform::ui::Navigator(window.get());
    auto ignoreEnd = [](QCoro::Task<platform::ui::RouteEnd> push) -> QCoro::Task<> { co_await std::move(push); };
    for (const char *name : {"Base", "Page"}) {
        platform::ui::Route route{QString::fromLatin1(name), new QWidget, platform::ui::RouteKind::Page, false};
        platform::spawnEffect([&] { return ignoreEnd(navigator->pushForEnd(route)); });
    }
    QCOMPARE(navigator->depth(), 2);
    window.reset();
}

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
