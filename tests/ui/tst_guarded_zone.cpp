// Errors that escape fire-and-forget tasks: they reach the zone of the screen that started the
// task, found through the widget tree, never the zone of a page underneath.

#include "ui_test_support.h"

#include "platform/async.h"
#include "platform/console.h"
#include "platform/errors.h"

#include <QPushButton>
#include <QtTest>

using namespace platform;

namespace {

QCoro::Task<> failWhen(std::shared_ptr<Event> ready, QString text)
{
    co_await *ready;
    throw AppError(text);
}

// Waiters may resume on a later turn of the event loop.
void release(const std::shared_ptr<Event> &event)
{
    event->set();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Each console line without the trace that follows it.
QStringList firstLines(const ConsoleCapture &console)
{
    QStringList lines;
    for (const QString &line : console.lines())
        lines << line.section(QLatin1Char('\n'), 0, 0);
    return lines;
}

struct Caught
{
    QStringList errors;
    GuardedZone::Handler handler()
    {
        return [this](std::exception_ptr error) { errors << errorText(error); };
    }
};

} // namespace

class TestGuardedZone : public QObject
{
    Q_OBJECT

private slots:
    void anErrorOfAPushedPageReachesThatPageNotTheOneBelow()
    {
        UiFixture ui;
        // The first page keeps its zone for its whole life, as the start-up screen does.
        Caught below, pushed;
        GuardedZone::install(ui.home, below.handler());
        auto *page = new HomePage;
        auto *button = new QPushButton(page);
        GuardedZone::install(page, pushed.handler());
        watch(Navigation::slidePush(ui.home, page));
        QCOMPARE(ui.navigator->depth(), 2);

        auto ready = std::make_shared<Event>();
        spawn(button, failWhen(ready, QStringLiteral("da página de cima")));
        release(ready);
        QCOMPARE(pushed.errors, QStringList{QStringLiteral("Exception: da página de cima")});
        QVERIFY(below.errors.isEmpty());
    }

    void withoutAZoneOnTheWayUpItIsTheConsoleLine()
    {
        UiFixture ui;
        Caught below;
        GuardedZone::install(ui.home, below.handler());
        auto *page = new HomePage;
        watch(Navigation::slidePush(ui.home, page));
        ConsoleCapture console;
        auto ready = std::make_shared<Event>();
        spawn(page, failWhen(ready, QStringLiteral("sem zona")));
        // Ownerless, outside any scope: the console too, even with a zone alive.
        spawn(failWhen(ready, QStringLiteral("sem dono")));
        release(ready);
        QVERIFY(below.errors.isEmpty());
        QCOMPARE(firstLines(console), QStringList({QStringLiteral("[async] Erro não tratado: Exception: sem zona"),
                                                   QStringLiteral("[async] Erro não tratado: Exception: sem dono")}));
    }

    void anOwnerGoneBeforeTheFailureStillReachesItsLiveZone()
    {
        UiFixture ui;
        Caught zone;
        GuardedZone::install(ui.home, zone.handler());
        auto *button = new QPushButton(ui.home);
        auto ready = std::make_shared<Event>();
        spawn(button, failWhen(ready, QStringLiteral("depois do botão")));
        delete button; // as when a panel is rebuilt under the task it started
        release(ready);
        QCOMPARE(zone.errors, QStringList{QStringLiteral("Exception: depois do botão")});

        // Once the screen and its zone are gone, only the console hears of it.
        auto *page = new HomePage;
        Caught pageZone;
        GuardedZone::install(page, pageZone.handler());
        watch(Navigation::slidePush(ui.home, page));
        auto later = std::make_shared<Event>();
        spawn(page, failWhen(later, QStringLiteral("tarde")));
        Navigation::pop(page);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ConsoleCapture console;
        release(later);
        QVERIFY(pageZone.errors.isEmpty());
        QCOMPARE(firstLines(console), QStringList{QStringLiteral("[async] Erro não tratado: Exception: tarde")});
    }

    void ownerlessTasksStartedInsideAScopeReachItsZone()
    {
        QObject screen;
        Caught caught;
        GuardedZone zone(&screen, caught.handler());
        auto ready = std::make_shared<Event>();
        {
            GuardedZone::Scope inZone(&zone);
            spawn(failWhen(ready, QStringLiteral("solta")));
        }
        ConsoleCapture console;
        spawn(failWhen(ready, QStringLiteral("fora")));
        release(ready);
        QCOMPARE(caught.errors, QStringList{QStringLiteral("Exception: solta")});
        QCOMPARE(firstLines(console), QStringList{QStringLiteral("[async] Erro não tratado: Exception: fora")});
    }
};

QTEST_MAIN(TestGuardedZone)
#include "tst_guarded_zone.moc"
