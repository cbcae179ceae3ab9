#pragma once
// The start-up screen on a navigator of its own, with a manual clock and private folders. The
// server steps succeed at once unless a test gives a step another behaviour; the local steps run
// for real unless a test overrides them too.

#include "startup_test_support.h"

#include "../support/route_table.h"

#include "Widgets/elided_label.h"
#include "Splash_Screen/splash_screen.h"
#include "Widgets/navigation.h"
#include "BaseConfigs/host_config.h"
#include "Splash_Screen/splash_support.h"
#include "platform/app_context.h"
#include "platform/async.h"
#include "platform/errors.h"
#include "platform/ui/navigator.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <map>
#include <utility>
#include <vector>

namespace harness {

inline QCoro::Task<> succeed()
{
    co_return;
}

inline QCoro::Task<> failWith(std::exception_ptr error)
{
    std::rethrow_exception(error);
    co_return;
}

// Waits for `gate`, then succeeds or fails with `error`.
inline QCoro::Task<> waitThen(std::shared_ptr<platform::Event> gate, std::exception_ptr error)
{
    co_await *gate;
    if (error)
        std::rethrow_exception(error);
}

inline QCoro::Task<> awaitRoute(QCoro::Task<QVariant> push)
{
    co_await std::move(push);
}

using Behaviour = std::function<QCoro::Task<>()>;

inline Behaviour fails(auto error)
{
    return [e = std::make_exception_ptr(error)] { return failWith(e); };
}

// Every gate a behaviour waits on, so that the harness can open them all when it goes: a step
// left waiting for good would keep its coroutine frames (and the runner's) alive past the test.
inline std::vector<std::shared_ptr<platform::Event>> &openGates()
{
    static std::vector<std::shared_ptr<platform::Event>> gates;
    return gates;
}

inline Behaviour waits(std::shared_ptr<platform::Event> gate, std::exception_ptr error = nullptr)
{
    openGates().push_back(gate);
    return [gate, error] { return waitThen(gate, error); };
}

// Opens the gates once the screen is gone; the steps still waiting end without a screen to touch.
struct GateReleaser
{
    ~GateReleaser()
    {
        for (const auto &gate : std::exchange(openGates(), {}))
            gate->set();
        settle();
    }
};

} // namespace harness

class SplashHarness
{
public:
    std::map<QString, int> calls;
    std::map<QString, harness::Behaviour> behaviour;
    std::function<QByteArray()> machineId;
    // When false the server steps talk to the server for real.
    bool fakeServer = true;
    // When true the screen arrives by a guarded push over a base page, as it does after a
    // change of mode, instead of being the first page.
    bool arriveByGuardedPush = false;

    TestFolders folders;
    InstalledClock installed;
    harness::GateReleaser releaser; // after the navigator has gone, before the clock goes
    platform::ui::Navigator navigator;
    SplashScreen *splash = nullptr;

    explicit SplashHarness(QSize size = QSize(1280, 800))
    {
        platform::ui::Navigator::setAnimationsEnabled(false);
        // No engine here: the pictures come from the source tree.
        platform::AppContext::setFallbackAssetsPath(QStringLiteral(QUILLO_SOURCE_ASSETS_DIR));
        navigator.resize(size);
    }

    // Builds the screen, puts it on the navigator and lets the first run go as far as it can.
    void start()
    {
        SplashSeams seams;
        seams.machineId = machineId;
        seams.ajustarFases = [this](Fases &fases) {
            for (std::size_t i = 0; i < fases.size(); ++i) {
                const bool serverPhase = fakeServer && (i == 1 || i == 2);
                for (auto &etapa : fases[i].etapas) {
                    const QString label = etapa->label;
                    auto real = etapa->action;
                    etapa->action = [this, label, real, serverPhase]() -> QCoro::Task<> {
                        ++calls[label];
                        if (auto it = behaviour.find(label); it != behaviour.end())
                            return it->second();
                        return serverPhase ? harness::succeed() : real();
                    };
                }
            }
        };
        splash = new SplashScreen(seams);
        Navigation::resetGuard();
        if (arriveByGuardedPush) {
            auto *base = new QWidget;
            platform::spawnEffect([&] { return harness::awaitRoute(navigator.push({QStringLiteral("Base"), base})); });
            platform::spawnEffect([&] { return harness::awaitRoute(Navigation::slidePush(base, splash)); });
        } else {
            platform::spawnEffect([&] { return harness::awaitRoute(navigator.push({QStringLiteral("SplashScreen"), splash})); });
        }
        navigator.show();
        settle();
    }

    SplashScreenState &state() { return splash->state(); }

    QString top() const { return navigator.topRoute() ? navigator.topRoute()->name : QString(); }
    int homeCount() const { return int(navigator.routeNames().count(QStringLiteral("InitScreen"))); }

    template<typename T = QWidget>
    T *find(const QString &name)
    {
        settle(1);
        return splash->findChild<T *>(name);
    }
    QString textOf(const QString &name)
    {
        auto *label = find<QLabel>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    void click(const QString &name)
    {
        auto *button = find<QPushButton>(name);
        QVERIFY2(button, qPrintable(name));
        button->click();
        settle();
    }
    std::shared_ptr<Etapa> step(const QString &label)
    {
        for (auto &fase : state().fases())
            for (auto &etapa : fase.etapas)
                if (etapa->label == label)
                    return etapa;
        return nullptr;
    }
    Status statusOf(const QString &label) { return step(label)->status; }

    void writeDocument(const QString &name, const QByteArray &content)
    {
        QFile file(QDir(folders.documents()).filePath(name + QStringLiteral(".json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    void save(const QString &name)
    {
        settle();
        const QString dir = QStringLiteral(STARTUP_SCREENSHOT_DIR);
        QDir().mkpath(dir);
        QVERIFY(navigator.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
        QDir().mkpath(QStringLiteral("/tmp/screens"));
        navigator.grab().save(QStringLiteral("/tmp/screens/") + name + QStringLiteral(".png"));
    }
};
