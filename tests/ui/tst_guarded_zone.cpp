// Errors that escape fire-and-forget tasks: they reach the zone of the screen that started the
// task, found through the widget tree, never the zone of a page underneath.

#include "ui_test_support.h"

#include "platform/async.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/ui/dialogs.h"

#include <QPushButton>
#include <QtTest>

using namespace platform;

namespace {

// Every task built here parks on the one shared event, so a single set() lets several tasks fail
// on the same turn; the shared_ptr keeps the event alive for as long as any of them waits. The
// error it throws is seen by handlers and the console as "Exception: " followed by the text.
QCoro::Task<> failWhen(std::shared_ptr<Event> ready, QString text)
{
    co_await *ready;
    throw AppError(text);
}

// Waiters may resume on a later turn of the event loop.
void release(const std::shared_ptr<Event> &event)
{
    // Setting the event only queues the waiters; three turns of the loop let them resume and throw
    // before the caller's checks run.
    event->set();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Each console line without the trace that follows it.
QStringList firstLines(const ConsoleCapture &console)
{
    // section(..., 0, 0) keeps what comes before the first newline, so a line "[async] Erro:
    // x\n<trace>" becomes "[async] Erro: x".
    QStringList lines;
    for (const QString &line : console.lines())
        lines << line.section(QLatin1Char('\n'), 0, 0);
    return lines;
}

// Collects, in arrival order, the text of every error a zone hands over; an empty list after a
// release proves that zone received nothing.
struct Caught
{
    QStringList errors;
    GuardedZone::Handler handler()
    {
        // The handler keeps a pointer to this object, so it reports into whichever Caught made it.
        return [this](std::exception_ptr error) { errors << errorText(error); };
    }
};

} // namespace

class TestGuardedZone : public QObject
{
    Q_OBJECT

private slots:
    // Two zones live at once, one per page; the error must go to the nearer one.
    void anErrorOfAPushedPageReachesThatPageNotTheOneBelow()
    {
        UiFixture ui;
        // The first page keeps its zone for its whole life, as the start-up screen does.
        Caught below, pushed;
        GuardedZone::install(ui.home, below.handler());
        auto *page = new HomePage;
        auto *button = new QPushButton(page);
        // The page gets its zone before it is pushed, so the zone is already in place when the
        // task starts.
        GuardedZone::install(page, pushed.handler());
        watch(Navigation::slidePush(ui.home, page));
        QCOMPARE(ui.navigator->depth(), 2);

        auto ready = std::make_shared<Event>();
        // The owner is a button inside the page, not the page itself: the zone is reached by
        // walking up from the button.
        spawnForScreen(button, [&] { return failWhen(ready, QStringLiteral("da página de cima")); });
        release(ready);
        QCOMPARE(pushed.errors, QStringList{QStringLiteral("Exception: da página de cima")});
        QVERIFY(below.errors.isEmpty());
    }

    void withoutAZoneOfItsOwnAPageHasItsRoutesLine()
    {
        UiFixture ui;
        Caught below;
        GuardedZone::install(ui.home, below.handler());
        auto *page = new HomePage;
        watch(Navigation::slidePush(ui.home, page));
        // The route's name, read once the push has gone through, is the tag the console puts
        // before the error.
        const QString route = ui.navigator->routeNames().last();
        ConsoleCapture console;
        auto ready = std::make_shared<Event>();
        // The page has no zone, and home's zone below it is not used: the error goes to the
        // console tagged with the page's route.
        spawnForScreen(page, [&] { return failWhen(ready, QStringLiteral("sem zona")); });
        // Ownerless, outside any scope: the console too, even with a zone alive.
        spawnEffect([&] { return failWhen(ready, QStringLiteral("sem dono")); });
        release(ready);
        QVERIFY(below.errors.isEmpty());
        // Both tasks resume on the same set(); the lines appear in the order the tasks were
        // started.
        QCOMPARE(firstLines(console), QStringList({QLatin1Char('[') + route + QStringLiteral("] Erro não tratado: Exception: sem zona"),
                                                   QStringLiteral("[async] Erro não tratado: Exception: sem dono")}));
    }

    // The owner's death ends the task where it waits: what follows the await never runs, so it
    // neither touches the screen nor fails into anybody's zone.
    void anOwnerGoneEndsItsTask()
    {
        UiFixture ui;
        Caught zone;
        GuardedZone::install(ui.home, zone.handler());
        auto *button = new QPushButton(ui.home);
        auto ready = std::make_shared<Event>();
        spawnForScreen(button, [&] { return failWhen(ready, QStringLiteral("depois do botão")); });
        delete button; // as when a panel is rebuilt under the task it started
        release(ready);
        QVERIFY(zone.errors.isEmpty());

        auto *page = new HomePage;
        Caught pageZone;
        GuardedZone::install(page, pageZone.handler());
        watch(Navigation::slidePush(ui.home, page));
        auto later = std::make_shared<Event>();
        spawnForScreen(page, [&] { return failWhen(later, QStringLiteral("tarde")); });
        // Popping only schedules the page's deletion; sending the deferred deletes destroys it
        // before the event is set.
        Navigation::pop(page);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Capture starts after the owner is gone, so an empty console proves the task printed
        // nothing on release.
        ConsoleCapture console;
        release(later);
        QVERIFY(pageZone.errors.isEmpty());
        QVERIFY(zone.errors.isEmpty());
        QVERIFY(console.lines().isEmpty());
    }

    void endedTasksStopAtEveryKindOfAwait_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("an event never set") << 0;
        QTest::newRow("an event set after the owner went") << 1;
        QTest::newRow("an event destroyed unset") << 2;
        QTest::newRow("a delay") << 3;
        QTest::newRow("work under a time limit") << 4;
        QTest::newRow("a task awaiting a task") << 5;
        QTest::newRow("a dialog closed with its screen") << 6;
    }

    void endedTasksStopAtEveryKindOfAwait()
    {
        QFETCH(int, kind);
        UiFixture ui;
        auto *page = new HomePage;
        watch(Navigation::slidePush(ui.home, page));
        ConsoleCapture console;
        // A unique_ptr, so case 2 can destroy the event while the task still waits on it; the task
        // only ever gets the raw pointer.
        auto event = std::make_unique<Event>();
        Event *ready = event.get();
        bool after = false;
        bool freed = false;
        auto wait = [](int kind, Event *ready, QWidget *page) -> QCoro::Task<> {
            switch (kind) {
            case 0:
            case 1:
            case 2:
                co_await *ready;
                break;
            case 3:
                // Sixty seconds on a manual clock that is never advanced: only the owner's death
                // can end this wait, and the final pendingTimers check requires its timer to be
                // dropped too.
                co_await delay(60000);
                break;
            case 4: {
                auto work = [ready]() -> QCoro::Task<> { co_await *ready; };
                co_await withTimeout(work, 60000);
                break;
            }
            case 5: {
                auto inner = [](Event *ready) -> QCoro::Task<int> {
                    co_await *ready;
                    co_return 1;
                };
                co_await inner(ready);
                break;
            }
            case 6: {
                // The dialog belongs to the page, so closing the page's route has to close it and
                // end this await.
                auto shown = platform::ui::showDialog(page, new QWidget);
                co_await std::move(shown);
                break;
            }
            }
        };
        // Captureless, with all it needs passed in as parameters, so the coroutine frame holds its
        // own values and references instead of pointing into a lambda object.
        auto body = [](int kind, Event *ready, QWidget *page, bool &after, bool &freed,
                       decltype(wait) wait) -> QCoro::Task<> {
            struct Frees
            {
                bool &freed;
                // Runs only when the coroutine frame itself is destroyed, so freed tells a task
                // that was torn down from one merely left suspended.
                ~Frees() { freed = true; }
            } frees{freed};
            co_await wait(kind, ready, page);
            after = true;
        };
        spawnForScreen(page, [&] { return body(kind, ready, page, after, freed, wait); });
        // Started and suspended at its first await, the task is still alive while its page stands.
        QVERIFY(!freed);
        // Closing the route schedules the page's deletion; the deferred delete that follows makes
        // the owner really go.
        ui.navigator->closeRouteOf(page);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (kind == 1)
            ready->set();
        if (kind == 2)
            event.reset();
        // Teardown may happen on a later turn of the loop, hence the retrying check.
        QTRY_VERIFY(freed);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // Even in case 1, where the event fires after the owner went, the line after the await
        // never runs.
        QVERIFY(!after);
        QVERIFY(console.lines().isEmpty());
        // Nothing left waiting on the clock.
        QCOMPARE(ui.clock.pendingTimers(), 0);
    }

    void aLiveOwnersTaskRunsToItsEnd()
    {
        UiFixture ui;
        bool after = false;
        Event ready;
        auto body = [](Event &ready, bool &after) -> QCoro::Task<> {
            co_await ready;
            co_await delay(10);
            after = true;
        };
        // Owned by the home page, which stays alive: the task must get past both awaits.
        spawnForScreen(ui.home, [&] { return body(ready, after); });
        ready.set();
        QCoreApplication::processEvents();
        // The 10 ms delay runs on the fixture's manual clock and completes only when the clock is
        // advanced.
        ui.clock.advance(10);
        QTRY_VERIFY(after);
    }

    void ownerlessTasksStartedInsideAScopeReachItsZone()
    {
        // A plain QObject with a zone built directly on it, without the widget tree.
        QObject screen;
        Caught caught;
        GuardedZone zone(&screen, caught.handler());
        auto ready = std::make_shared<Event>();
        {
            // The scope makes the zone current only inside these braces: the effect started here
            // is attached to it, and the one started after the braces is not.
            GuardedZone::Scope inZone(&zone);
            spawnEffect([&] { return failWhen(ready, QStringLiteral("solta")); });
        }
        ConsoleCapture console;
        spawnEffect([&] { return failWhen(ready, QStringLiteral("fora")); });
        release(ready);
        QCOMPARE(caught.errors, QStringList{QStringLiteral("Exception: solta")});
        // Only the task started inside the scope reaches the zone; the other one prints with the
        // "[async]" tag.
        QCOMPARE(firstLines(console), QStringList{QStringLiteral("[async] Erro não tratado: Exception: fora")});
    }

    // A widget is no keeper of an effect: handed one as a plain object (the compiler refuses it
    // where it sees the type), the effect runs on unkept when the widget goes.
    void anEffectIsNeverKeptByAWidget()
    {
        ConsoleCapture console;
        auto ready = std::make_shared<Event>();
        bool done = false;
        auto body = [](std::shared_ptr<Event> ready, bool &done) -> QCoro::Task<> {
            co_await *ready;
            done = true;
        };
        {
            QWidget screen;
            QObject *asObject = &screen;
            // Passed as a QObject*, the widget goes through the overload that takes plain objects.
            spawnEffect(asObject, [&] { return body(ready, done); });
        }
        // The widget is destroyed before the release, yet the task still finishes, and the console
        // carries the warning that a screen cannot end an effect.
        release(ready);
        QTRY_VERIFY(done);
        QVERIFY(console.anyContains(QStringLiteral("não pode terminar com uma tela")));
    }
};

QTEST_MAIN(TestGuardedZone)
#include "tst_guarded_zone.moc"
