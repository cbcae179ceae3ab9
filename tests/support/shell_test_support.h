#pragma once
// Shared pieces of the order-shell tests: a main window of a given size whose navigator starts
// with a base page, the app-wide scan capture made on it, the manual clock, transitions off, and
// helpers to type on the window as a keyboard or scanner would.

#include "route_table.h"
#include "task_outcome.h"
#include "Widgets/navigation.h"
#include "platform/http_client.h"
#include "platform/manual_clock.h"
#include "platform/ui/keyboard_wedge.h"
#include "platform/ui/navigator.h"

#include <QApplication>
#include <QCoroTask>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <memory>

class BasePage : public QWidget
{
    Q_OBJECT
};

// The shell tests' names for the shared task watcher.
template<typename T>
using Watched = Outcome<T>;

template<typename T>
std::shared_ptr<Watched<T>> watchTask(QCoro::Task<T> task)
{
    return watch<T>(std::move(task));
}

class ShellWindow
{
public:
    explicit ShellWindow(QSize size = QSize(1280, 799))
    {
        platform::Clock::setInstance(&clock);
        Navigation::resetGuard();
        platform::ui::Navigator::setAnimationsEnabled(false);
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new platform::ui::Navigator(window.get());
        layout->addWidget(navigator);
        window->setFocusProxy(navigator);
        wedge = new platform::ui::KeyboardWedge(window.get(), navigator, window.get());
        base = new BasePage;
        navigator->push({QStringLiteral("BasePage"), base, platform::ui::RouteKind::Page, false});
        window->show();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
    }

    ~ShellWindow()
    {
        // A request a screen sent and the test did not wait for ends before its screen goes, so
        // that its task finishes rather than being left suspended at exit.
        if (!QTest::qWaitFor([] { return platform::HttpClient::instance().inFlight() == 0; }, 5000))
            qWarning("a request of the test's screens is still open as its window closes");
        window.reset();
        QCoreApplication::processEvents();
        platform::Clock::setInstance(nullptr);
    }

    QWindow *handle() const { return window->windowHandle(); }
    QWidget *topPage() const { return navigator->topRoute() ? navigator->topRoute()->page : nullptr; }

    // A key as a scanner or keyboard sends it: press and release on the window.
    void key(char c) { QTest::keyClick(handle(), c); }
    void enter() { QTest::keyClick(handle(), Qt::Key_Return); }
    // Types `text` at once and ends it with Enter.
    void scan(const QString &text)
    {
        for (const QChar c : text)
            key(c.toLatin1());
        enter();
    }
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    platform::ManualClock clock;
    std::unique_ptr<QWidget> window;
    platform::ui::Navigator *navigator = nullptr;
    platform::ui::KeyboardWedge *wedge = nullptr;
    BasePage *base = nullptr;
};
