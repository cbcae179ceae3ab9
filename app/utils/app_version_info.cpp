/*
 * Reports the program's version: the replacement source when one is installed, else the
 * application's version name (or the compiled name when that is empty) with the compiled build
 * number.
 */
#include "utils/app_version_info.h"

#include "Splash_Screen/app_version.h"

#include <QCoreApplication>

namespace {

AppVersionInfo::Source &source()
{
    // Empty until setSource installs one, so read falls back to the build.
    static AppVersionInfo::Source installed;
    return installed;
}

AppVersion buildVersion()
{
    QString name = QCoreApplication::applicationVersion();
    if (name.isEmpty())
        name = QStringLiteral(QUILLO_VERSION_NAME);
    return AppVersion{name, QStringLiteral(QUILLO_BUILD_NUMBER)};
}

} // namespace

QCoro::Task<AppVersion> AppVersionInfo::read()
{
    AppVersion version = source() ? source()() : buildVersion();
    co_return version;
}

void AppVersionInfo::setSource(Source replacement)
{
    source() = std::move(replacement);
}
