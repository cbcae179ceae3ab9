#pragma once
// Shared pieces of the screen tests: a window 1280 x 799 with a navigator whose first page is
// HomePage, the manual clock installed, transitions off, and a way to look at a task's outcome
// without blocking.

#include "../support/route_table.h"
#include "../support/task_outcome.h"
#include "Widgets/navigation.h"
#include "platform/http_client.h"
#include "platform/manual_clock.h"
#include "platform/ui/navigator.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTest>
#include <QVariant>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <optional>

class HomePage : public QWidget
{
    Q_OBJECT
};

class UiFixture
{
public:
    UiFixture()
    {
        platform::Clock::setInstance(&clock);
        Navigation::resetGuard();
        platform::ui::Navigator::setAnimationsEnabled(false);
        window = std::make_unique<QWidget>();
        window->resize(1280, 799);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new platform::ui::Navigator(window.get());
        layout->addWidget(navigator);
        home = new HomePage;
        navigator->push({QStringLiteral("HomePage"), home, platform::ui::RouteKind::Page, false});
        window->show();
    }

    ~UiFixture()
    {
        // A request a screen sent and the test did not wait for ends before its screen goes, so
        // that its task finishes rather than being left suspended at exit.
        if (!QTest::qWaitFor([] { return platform::HttpClient::instance().inFlight() == 0; }, 5000))
            qWarning("a request of the test's screens is still open as its window closes");
        window.reset();
        // Routes the navigator took with it complete from the event loop: let them.
        QCoreApplication::processEvents();
        platform::ui::Navigator::setAnimationsEnabled(false);
        platform::Clock::setInstance(nullptr);
    }

    platform::ManualClock clock;
    std::unique_ptr<QWidget> window;
    platform::ui::Navigator *navigator = nullptr;
    HomePage *home = nullptr;
};
