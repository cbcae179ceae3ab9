#pragma once
// The set-up of the tests that run against a store simulator: the test's preferences (and so the
// credentials setting) in a folder of its own, with the factory credentials, and the simulator
// started.

#include "platform/preferences.h"

#include <QTemporaryDir>

namespace testsupport {

inline void isolatePreferences(const QTemporaryDir &support)
{
    qunsetenv("QUILLO_STORE_CREDENTIALS");
    qputenv("QUILLO_APP_SUPPORT_DIR", support.path().toUtf8());
    platform::Preferences::instance().reload();
}

// The preferences in `support`, then `sim` started; false when it does not start.
template<typename Simulator>
bool startIsolated(const QTemporaryDir &support, Simulator &sim)
{
    isolatePreferences(support);
    return sim.start();
}

} // namespace testsupport
