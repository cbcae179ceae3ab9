#include "utils/app_version_info.h"

#include <QCoreApplication>

// The build may set both with QUILLO_VERSION_NAME and QUILLO_BUILD_NUMBER.
#ifndef QUILLO_VERSION_NAME
#define QUILLO_VERSION_NAME "1.0.0"
#endif
#ifndef QUILLO_BUILD_NUMBER
#define QUILLO_BUILD_NUMBER "1"
#endif

namespace {

AppVersionInfo::Source &source()
{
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
