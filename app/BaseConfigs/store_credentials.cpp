#include "BaseConfigs/store_credentials.h"

#include "platform/preferences.h"

namespace {

// The back-office system's factory setting, used until the terminal is given its own.
constexpr char kFactoryCredentials[] = "gaskrumo:velpintu";
constexpr char kEnvironmentVariable[] = "QUILLO_STORE_CREDENTIALS";
const QString kPreferenceKey = QStringLiteral("store_server_credentials");

} // namespace

QString storeCredentials()
{
    const QString fromEnvironment = qEnvironmentVariable(kEnvironmentVariable);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    if (const auto stored = platform::Preferences::instance().getString(kPreferenceKey); stored && !stored->isEmpty())
        return *stored;
    return QString::fromLatin1(kFactoryCredentials);
}
