#include "platform/async.h"
#include "platform/manual_clock.h"

#include <QCoroTask>
#include <QTest>

using namespace platform;

namespace {

QCoro::Task<int> answerWhen(Event &ready, int value)
{
    co_await ready;
    co_return value;
}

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
                co_await withTimeout(work, 30000);
            } catch (const TimeoutError &) {
                timedOut = true;
            }
        };
        auto task = waiter();
        m_clock.advance(29999);
        QVERIFY(!timedOut);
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
            spawn(&screen, [&] { return failWhen(ready); });
        }
        // The zone is gone before the failure: it must be logged, not delivered to a dead handler.
        ready.set();
        QCoreApplication::processEvents();
        QVERIFY(caught.isEmpty());

        Event second;
        GuardedZone zone(&screen, [&](std::exception_ptr error) { caught = errorText(error); });
        spawn(&screen, [&] { return failWhen(second); });
        second.set();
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
            auto task = body(ready, after, freed);
        }
        QVERIFY(!freed);
        ready.set();
        QTRY_VERIFY(after);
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
            CancelScope::Enter enter(scope);
            task = body(ready, resumed, ended);
        }
        scope->end();
        ready.set();
        QTRY_COMPARE(ended, 1);
        QCoreApplication::processEvents();
        QCOMPARE(resumed, 0);
        QCOMPARE(ended, 1);
        QVERIFY(task.isReady());
    }

    void timersFireInDueOrderAndRepeat()
    {
        QStringList fired;
        Timer a, b;
        a.start(1000, true, [&] { fired << QStringLiteral("a"); });
        b.start(1500, false, [&] { fired << QStringLiteral("b"); });
        m_clock.advance(3000);
        QCOMPARE(fired, (QStringList{"a", "b", "a", "a"}));
        QVERIFY(!b.isActive());
        a.stop();
        m_clock.advance(5000);
        QCOMPARE(fired.size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestAsync)
#include "tst_async.moc"
