// The clock display: the server-corrected time, refreshed every second on the application clock,
// with a timer that lives and dies with the widget.

#include "Widgets/server_clock_widget.h"
#include "core/services/server_clock.h"
#include "platform/manual_clock.h"

#include <QtTest>

using namespace std::chrono;

namespace {

// While it lives, the ManualClock is the platform clock, so the widget sees only the time and
// timers the test advances; the destructor uninstalls it.
class InstalledClock
{
public:
    explicit InstalledClock(QDateTime start)
        : clock(start)
    {
        platform::Clock::setInstance(&clock);
    }
    ~InstalledClock() { platform::Clock::setInstance(nullptr); }
    platform::ManualClock clock;
};

} // namespace

class TestServerClockWidget : public QObject
{
    Q_OBJECT

private slots:
    void theDisplayTicksEverySecond()
    {
        InstalledClock installed(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
        // _offset is a static, so each test sets it, and the second test puts it back to zero when
        // it ends.
        ServerClock::_offset = microseconds(0);
        ServerClockWidget widget(QStringLiteral("Hora: "));
        QCOMPARE(widget.text(), QStringLiteral("Hora: 31/12/2024 23:59:59"));
        // After 999 ms the text has not changed; the next 1 ms completes the second and the tick
        // rolls the date and the year over.
        installed.clock.advance(999);
        QCOMPARE(widget.text(), QStringLiteral("Hora: 31/12/2024 23:59:59"));
        installed.clock.advance(1);
        QCOMPARE(widget.text(), QStringLiteral("Hora: 01/01/2025 00:00:00"));
    }

    void theDisplayFollowsTheOffsetAndStopsWithTheWidget()
    {
        InstalledClock installed(QDateTime(QDate(2025, 3, 5), QTime(9, 7, 2)));
        // With an offset of minus one minute, a clock at 09:07:02 is shown as 09:06:02.
        ServerClock::_offset = -minutes(1);
        {
            ServerClockWidget widget;
            QCOMPARE(widget.text(), QStringLiteral("05/03/2025 09:06:02"));
            QCOMPARE(installed.clock.pendingTimers(), 1);
        }
        // Leaving the scope destroys the widget, and its one pending timer goes with it.
        QCOMPARE(installed.clock.pendingTimers(), 0);
        ServerClock::_offset = microseconds(0);
    }
};

QTEST_MAIN(TestServerClockWidget)
#include "tst_server_clock_widget.moc"
