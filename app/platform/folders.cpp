/*
 * Resolves the user's documents and application-support folders, letting environment variables
 * override Qt's standard writable locations.
 */
#include "platform/folders.h"

#include <QStandardPaths>

namespace platform {

namespace {

QString fromEnvironment(const char *name, QStandardPaths::StandardLocation fallback)
{
    // A variable that is set but empty counts as unset, so the standard location is used.
    const QString configured = qEnvironmentVariable(name);
    if (!configured.isEmpty())
        return configured;
    return QStandardPaths::writableLocation(fallback);
}

} // namespace

QString Folders::documents()
{
    return fromEnvironment("QUILLO_DOCUMENTS_DIR", QStandardPaths::DocumentsLocation);
}

QString Folders::appSupport()
{
    return fromEnvironment("QUILLO_APP_SUPPORT_DIR", QStandardPaths::AppDataLocation);
}

} // namespace platform
