/*
 * Builds a Project whose assets and library paths sit in a "data" folder inside executableDir, and
 * passes the entry point and arguments through unchanged.
 */
#include "project.h"

#include <QDir>

namespace engine {

Project Project::fromDataFolder(const QString &executableDir, const QStringList &arguments,
                                const QString &entryPoint)
{
    const QDir data(QDir(executableDir).filePath(QStringLiteral("data")));
    Project project;
    project.assetsPath = data.filePath(QStringLiteral("assets"));
    project.libraryPath = data.filePath(QStringLiteral("libapp.so"));
    project.entryPoint = entryPoint;
    project.entryArguments = arguments;
    return project;
}

} // namespace engine
