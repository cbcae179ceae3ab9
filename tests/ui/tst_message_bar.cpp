// The message bar at the bottom of the window: how long a message stays, and messages that queue.

#include "platform/manual_clock.h"
#include "platform/ui/message_bar_host.h"

#include <QtTest>

// Each test builds its own clock, window and bar in init(), and cleanup() takes them down.
class TestMessageBar : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void staysForItsDurationOnTheAppClock();
    void queuedMessagesFollowOneAnother();
    void hideCurrentShowsTheNextAtOnce();

private:
    // Set as the application clock, so the test alone decides when the bar's durations run out.
    std::unique_ptr<platform::ManualClock> m_clock;
    std::unique_ptr<QWidget> m_window;
    platform::ui::MessageBarHost *m_bar = nullptr;
};

// The clock is installed before the bar is built, and cleanup() destroys the window, and the bar
// with it, before clearing and freeing the clock, so the bar never runs without a clock.
void TestMessageBar::init()
{
    m_clock = std::make_unique<platform::ManualClock>();
    platform::Clock::setInstance(m_clock.get());
    m_window = std::make_unique<QWidget>();
    m_window->resize(1280, 799);
    // Owned by the window as its child; this raw pointer is valid only until cleanup() resets the
    // window.
    m_bar = new platform::ui::MessageBarHost(m_window.get());
    // Shown, so that isVisible() reflects what the bar itself does.
    m_window->show();
}

void TestMessageBar::cleanup()
{
    m_window.reset();
    platform::Clock::setInstance(nullptr);
    m_clock.reset();
}

void TestMessageBar::staysForItsDurationOnTheAppClock()
{
    m_bar->showMessage(QStringLiteral("Detalhes copiados"), 4000);
    QCOMPARE(m_bar->currentText(), QStringLiteral("Detalhes copiados"));
    QVERIFY(m_bar->isVisible());
    // Along the bottom edge, across the whole width.
    QCOMPARE(m_bar->geometry().bottom(), m_window->height() - 1);
    QCOMPARE(m_bar->width(), m_window->width());

    // 3999 ms leaves the message up; the one more millisecond that follows reaches exactly 4000
    // and removes it.
    m_clock->advance(3999);
    QCOMPARE(m_bar->currentText(), QStringLiteral("Detalhes copiados"));
    m_clock->advance(1);
    QVERIFY(m_bar->currentText().isEmpty());
    QVERIFY(!m_bar->isVisible());
}

void TestMessageBar::queuedMessagesFollowOneAnother()
{
    m_bar->showMessage(QStringLiteral("primeira"), 1000);
    m_bar->showMessage(QStringLiteral("segunda"), 2000);
    QCOMPARE(m_bar->currentText(), QStringLiteral("primeira"));
    // The second message's 2000 ms start when it is shown at 1000, so it lasts until 3000: 1999
    // more keeps it, and the final 1 ends it.
    m_clock->advance(1000);
    QCOMPARE(m_bar->currentText(), QStringLiteral("segunda"));
    m_clock->advance(1999);
    QCOMPARE(m_bar->currentText(), QStringLiteral("segunda"));
    m_clock->advance(1);
    QVERIFY(m_bar->currentText().isEmpty());
}

void TestMessageBar::hideCurrentShowsTheNextAtOnce()
{
    m_bar->showMessage(QStringLiteral("primeira"), 4000);
    m_bar->showMessage(QStringLiteral("segunda"), 4000);
    m_bar->hideCurrent();
    QCOMPARE(m_bar->currentText(), QStringLiteral("segunda"));
    // The first one's time no longer runs: the second keeps its own full duration.
    m_clock->advance(3999);
    QCOMPARE(m_bar->currentText(), QStringLiteral("segunda"));
    m_bar->hideCurrent();
    QVERIFY(m_bar->currentText().isEmpty());
    // A hideCurrent with nothing shown leaves the bar empty.
    m_bar->hideCurrent();
    QVERIFY(m_bar->currentText().isEmpty());
}

QTEST_MAIN(TestMessageBar)
#include "tst_message_bar.moc"
