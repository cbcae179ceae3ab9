#pragma once
// What an engine is started from: the application's assets and library, and which entry point to
// call with which arguments.

#include <QString>
#include <QStringList>

namespace engine {

struct Project
{
    QString assetsPath;
    QString libraryPath;
    QString entryPoint = QStringLiteral("main");
    QStringList entryArguments;

    // The standard layout beside the program: data/libapp.so and data/assets.
    static Project fromDataFolder(const QString &executableDir, const QStringList &arguments,
                                  const QString &entryPoint = QStringLiteral("main"));
};

} // namespace engine
