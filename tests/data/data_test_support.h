#pragma once
// Small helpers shared by the data-layer tests: running a coroutine to its end, catching the kind
// of failure it ended with, pointing the terminal at the simulator, and a screen context that
// records its dialogs.

#include "../support/isolated_store.h"
#include "BaseConfigs/host_config.h"
#include "platform/async.h"
#include "platform/context.h"
#include "platform/errors.h"
#include "platform/preferences.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QStringList>

namespace datatest {

// Runs a task on a nested event loop until it ends and gives its result or rethrows its failure.
template<typename T>
T run(QCoro::Task<T> task)
{
    return platform::waitFor(std::move(task));
}

using testsupport::isolatePreferences;

// Points the terminal's configuration at the simulator, on the default database segment.
template<typename Simulator>
void pointAt(const Simulator &sim)
{
    HostConfig::hostname = sim.address();
    HostConfig::banco = QStringLiteral("T");
}

// Keeps the test's preferences in `support`, starts `sim` and points the terminal at it; false
// when the simulator does not start.
template<typename Simulator>
bool startStore(const QTemporaryDir &support, Simulator &sim)
{
    if (!testsupport::startIsolated(support, sim))
        return false;
    pointAt(sim);
    return true;
}

// The type name of the failure `call` throws, or "" when it does not throw.
template<typename Call>
QString failureOf(Call &&call)
{
    try {
        call();
    } catch (const platform::AppError &error) {
        return error.typeName();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// Runs a task on the event loop until it ends; gives the type name of its failure or "".
template<typename T>
QString runFailure(QCoro::Task<T> task)
{
    return failureOf([&] { run(std::move(task)); });
}

class FakeScreen : public platform::ScreenContext
{
public:
    bool mounted() const override { return shown; }
    void showTitleDialog(const QString &title) override { dialogs << title; }

    bool shown = true;
    QStringList dialogs;
};

} // namespace datatest
