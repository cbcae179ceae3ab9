/*
 * Exercises the platform async helpers on a ManualClock, which init installs as the global Clock
 * and cleanup removes. Time-outs, delays and timers fire only when a test advances that clock, and
 * answers are released by setting an Event. Each test starts coroutines by calling task lambdas
 * and keeps their Task alive. QTRY macros spin the event loop until the resumed code has run. The
 * later tests show how spawnForScreen ties tasks to a QObject, how CancelScope ends them, how
 * effect lets awaited work outlive its screen, and how GuardedZone hands escaped errors to a
 * handler.
 */
#include "platform/async.h"
#include "platform/console.h"
#include "platform/manual_clock.h"

#include <QCoroTask>
#include <QTest>

using namespace platform;

namespace {

// Stays suspended until ready is set, then returns value, so a test chooses the exact moment an
// answer arrives.
QCoro::Task<int> answerWhen(Event &ready, int value)
{
    co_await ready;
    co_return value;
}

// The AppError is thrown only after ready is set, so the failure arrives after the caller has
// already suspended on it.
QCoro::Task<> failWhen(Event &ready)
{
    co_await ready;
    throw AppError(QStringLiteral("falhou depois"));
}

} // namespace

class TestAsync : public QObject
{
    Q_OBJECT

private:
    // Installed as the Clock instance, this makes withTimeout, delay and Timer wait on advance()
    // and not on real time.
    ManualClock m_clock;

private slots:
    void init() { Clock::setInstance(&m_clock); }
    void cleanup() { Clock::setInstance(nullptr); }

    void timeoutFiresOnTheAppClockAndDropsTheLateAnswer()
    {
        Event ready;
        bool late = false;
        bool timedOut = false;
        auto work = [&]() -> QCoro::Task<int> {
            const int value = co_await answerWhen(ready, 7);
            late = true;
            co_return value;
        };
        auto waiter = [&]() -> QCoro::Task<> {
            try {
                // withTimeout takes the factory lambda, not a task, and starts the work itself.
                co_await withTimeout(work, 30000);
            } catch (const TimeoutError &) {
                timedOut = true;
            }
        };
        auto task = waiter();
        m_clock.advance(29999);
        QVERIFY(!timedOut);
        // 29999 ms stays inside the 30000 ms limit; the last millisecond raises TimeoutError. QTRY
        // is needed because the waiter resumes through the event loop.
        m_clock.advance(1);
        QTRY_VERIFY(timedOut);
        // Waiting on an event is no request to abort: the work still finishes, and nobody is hurt
        // by its answer.
        ready.set();
        QTRY_VERIFY(late);
    }

    void answerInTimeStopsTheTimer()
    {
        Event ready;
        int result = 0;
        auto work = [&] { return answerWhen(ready, 42); };
        auto waiter = [&]() -> QCoro::Task<> { result = co_await withTimeout(work, 1000); };
        auto task = waiter();
        ready.set();
        QTRY_COMPARE(result, 42);
        // An answer inside the limit leaves no timer pending on the clock.
        QCOMPARE(m_clock.pendingTimers(), 0);
    }

    void errorsInsideTheLimitReachTheCaller()
    {
        Event ready;
        QString caught;
        auto work = [&] { return failWhen(ready); };
        auto waiter = [&]() -> QCoro::Task<> {
            try {
                co_await withTimeout(work, 1000);
            } catch (const AppError &error) {
                caught = error.message();
            }
        };
        auto task = waiter();
        ready.set();
        QTRY_COMPARE(caught, QStringLiteral("falhou depois"));
    }

    void delayRunsOnTheAppClock()
    {
        bool done = false;
        auto waiter = [&]() -> QCoro::Task<> {
            co_await delay(5000);
            done = true;
        };
        auto task = waiter();
        m_clock.advance(4999);
        QVERIFY(!done);
        m_clock.advance(1);
        QTRY_VERIFY(done);
    }

    void escapedErrorsReachTheOwnersZoneWhileItLives()
    {
        Event ready;
        QString caught;
        QObject screen;
        {
            GuardedZone zone(&screen, [&](std::exception_ptr error) { caught = errorText(error); });
            // The task is tied to screen. The zone is destroyed at the end of this block, before
            // ready is set.
            spawnForScreen(&screen, [&] { return failWhen(ready); });
        }
        // The zone is gone before the failure: it must be logged, not delivered to a dead handler.
        ready.set();
        QCoreApplication::processEvents();
        // With no zone left, caught stays empty even after the failure.
        QVERIFY(caught.isEmpty());

        Event second;
        GuardedZone zone(&screen, [&](std::exception_ptr error) { caught = errorText(error); });
        spawnForScreen(&screen, [&] { return failWhen(second); });
        second.set();
        // errorText prefixes the message with "Exception: ".
        QTRY_COMPARE(caught, QStringLiteral("Exception: falhou depois"));
    }

    // QCoro 0.8: destroying the Task of a suspended coroutine does not end the coroutine; it
    // runs on when resumed and frees itself at its end. So a task cannot be ended by dropping
    // it: it ends by being resumed into TaskEnded (what an ended scope does at every await).
    void droppingAQCoroTaskDoesNotEndItsCoroutine()
    {
        Event ready;
        bool after = false;
        bool freed = false;
        auto body = [](Event &ready, bool &after, bool &freed) -> QCoro::Task<> {
            struct Frees
            {
                bool &freed;
                ~Frees() { freed = true; }
            } frees{freed};
            co_await ready;
            after = true;
        };
        {
            // The Task is destroyed here while its coroutine waits on ready; freed staying false
            // shows the frame is still alive.
            auto task = body(ready, after, freed);
        }
        QVERIFY(!freed);
        ready.set();
        QTRY_VERIFY(after);
        // The frame is freed only when the resumed coroutine reaches its end.
        QVERIFY(freed);
    }

    // An ended scope resumes its waiters with TaskEnded, and only once, however the event goes.
    void anEndedScopeResumesItsWaitersOnce()
    {
        Event ready;
        int resumed = 0;
        int ended = 0;
        auto body = [](Event &ready, int &resumed, int &ended) -> QCoro::Task<> {
            try {
                co_await ready;
                ++resumed;
            } catch (const TaskEnded &) {
                ++ended;
            }
        };
        auto scope = std::make_shared<CancelScope>();
        QCoro::Task<> task;
        {
            // The scope is entered only while body is called, so the task started inside it
            // belongs to the scope even after the block ends.
            CancelScope::Enter enter(scope);
            task = body(ready, resumed, ended);
        }
        scope->end();
        ready.set();
        QTRY_COMPARE(ended, 1);
        QCoreApplication::processEvents();
        // Setting ready after end does not resume the body a second time: resumed stays 0 and
        // ended stays 1.
        QCOMPARE(resumed, 0);
        QCOMPARE(ended, 1);
        QVERIFY(task.isReady());
    }

    // An effect awaited from a screen's task runs to its end when the screen goes; only the
    // screen's part, what follows the await, is dropped. A screen's own read ends with it.
    void anEffectOutlivesTheScreenThatAwaitsIt()
    {
        Event answered;
        bool written = false;
        bool shown = false;
        bool readOn = false;
        auto screen = std::make_unique<QObject>();
        auto write = [](Event &answered, bool &written) -> QCoro::Task<int> {
            co_await answered;
            written = true;
            co_return 777;
        };
        auto save = [](Event &answered, bool &written, bool &shown, auto write) -> QCoro::Task<> {
            const int result = co_await effect([&answered, &written, write] { return write(answered, written); });
            shown = result == 777;
        };
        auto read = [](Event &answered, bool &readOn) -> QCoro::Task<> {
            co_await answered;
            readOn = true;
        };
        spawnForScreen(screen.get(), [&] { return save(answered, written, shown, write); });
        spawnForScreen(screen.get(), [&] { return read(answered, readOn); });
        // The screen goes before the answer. Its read task ends with it, while the effect's work
        // keeps waiting.
        screen.reset();
        QCoreApplication::processEvents();
        answered.set();
        QTRY_VERIFY(written);
        QCoreApplication::processEvents();
        // written is true, but save's code after the await is dropped, so shown stays false and so
        // does readOn.
        QVERIFY(!shown);
        QVERIFY(!readOn);
    }

    // While the screen lives, its task gets the effect's result, or its failure.
    void aLiveScreenGetsTheEffectsAnswer_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("result") << false;
        QTest::newRow("failure") << true;
    }
    void aLiveScreenGetsTheEffectsAnswer()
    {
        QFETCH(bool, fails);
        Event answered;
        QString seen;
        QObject screen;
        auto write = [](Event &answered, bool fails) -> QCoro::Task<QString> {
            co_await answered;
            if (fails)
                throw AppError(QStringLiteral("recusado"));
            co_return QStringLiteral("777");
        };
        auto save = [](Event &answered, bool fails, QString &seen, auto write) -> QCoro::Task<> {
            try {
                seen = co_await effect([&answered, fails, write] { return write(answered, fails); });
            } catch (const AppError &error) {
                seen = error.message();
            }
        };
        spawnForScreen(&screen, [&] { return save(answered, fails, seen, write); });
        answered.set();
        QTRY_COMPARE(seen, fails ? QStringLiteral("recusado") : QStringLiteral("777"));
    }

    // A failure nobody is left to hear goes to the console, not into the void.
    void anAbandonedEffectsFailureIsLogged()
    {
        // Collects console output so the test can look for the abandoned failure's message.
        ConsoleCapture capture;
        Event answered;
        auto screen = std::make_unique<QObject>();
        auto write = [](Event &answered) -> QCoro::Task<> {
            co_await answered;
            throw AppError(QStringLiteral("servidor recusou"));
        };
        auto save = [](Event &answered, auto write) -> QCoro::Task<> { co_await effect([&answered, write] { return write(answered); }); };
        spawnForScreen(screen.get(), [&] { return save(answered, write); });
        screen.reset();
        answered.set();
        QTRY_VERIFY(capture.anyContains(QStringLiteral("servidor recusou")));
    }

    // Where the running code belongs: the check every effect makes as it starts.
    void effectsAreToldApartFromScreenTasks()
    {
        QObject screen;
        QObject keeper;
        QList<bool> seen;
        auto probe = [](QList<bool> &seen) -> QCoro::Task<> {
            // Records whether the running code counts as a screen task, in the order the probes
            // run.
            seen << CancelScope::currentIsScreenTask();
            co_return;
        };
        auto limited = [](QList<bool> &seen, auto probe) -> QCoro::Task<> {
            co_await withTimeout([&seen, probe] { return probe(seen); }, 1000);
        };
        auto awaiting = [](QList<bool> &seen, auto probe) -> QCoro::Task<> {
            co_await effect([&seen, probe] { return probe(seen); });
        };
        spawnForScreen(&screen, [&] { return probe(seen); });
        spawnForScreen(&screen, [&] { return limited(seen, probe); });
        spawnForScreen(&screen, [&] { return awaiting(seen, probe); });
        spawnEffect([&] { return probe(seen); });
        spawnEffect(&keeper, [&] { return probe(seen); });
        // The expected order is: direct screen task, withTimeout inside a screen task, effect
        // inside a screen task, then both spawnEffect forms. Only the first two count as screen
        // tasks.
        QTRY_COMPARE(seen, (QList<bool>{true, true, false, false, false}));
    }

    void timersFireInDueOrderAndRepeat()
    {
        QStringList fired;
        Timer a, b;
        a.start(1000, true, [&] { fired << QStringLiteral("a"); });
        b.start(1500, false, [&] { fired << QStringLiteral("b"); });
        m_clock.advance(3000);
        // a repeats every 1000 ms and b fires once at 1500, giving a at 1000, b at 1500, then a at
        // 2000 and 3000.
        QCOMPARE(fired, (QStringList{"a", "b", "a", "a"}));
        QVERIFY(!b.isActive());
        a.stop();
        m_clock.advance(5000);
        // After a.stop, 5000 more milliseconds add nothing.
        QCOMPARE(fired.size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestAsync)
#include "tst_async.moc"
