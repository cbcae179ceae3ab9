#include "applibrary.h"

#include <QFileInfo>
#include <QHash>
#include <QLibrary>

namespace engine {

namespace {

QHash<QString, QLibrary *> &loadedLibraries()
{
    // Deliberately never unloaded, nor destroyed: a library stays loaded for the process's life,
    // and its handle with it (a static map would free its storage at exit and leave the handles
    // unreferenced).
    static auto *libraries = new QHash<QString, QLibrary *>;
    return *libraries;
}

QLibrary *loadLibrary(const QString &path, QString *error)
{
    const QFileInfo file(path);
    if (!file.isFile()) {
        *error = QStringLiteral("Biblioteca da aplicação não encontrada: %1").arg(path);
        return nullptr;
    }
    const QString key = file.canonicalFilePath();
    if (QLibrary *loaded = loadedLibraries().value(key))
        return loaded;

    auto *library = new QLibrary(key);
    if (!library->load()) {
        *error = QStringLiteral("Não foi possível carregar a biblioteca da aplicação %1: %2")
                     .arg(path, library->errorString());
        delete library;
        return nullptr;
    }
    loadedLibraries().insert(key, library);
    return library;
}

} // namespace

EntryFunction resolveEntryPoint(const QString &path, const QString &name, QString *error)
{
    QLibrary *library = loadLibrary(path, error);
    if (!library)
        return nullptr;
    const QByteArray symbol = entrySymbol(name);
    auto entry = reinterpret_cast<EntryFunction>(library->resolve(symbol.constData()));
    if (!entry) {
        *error = QStringLiteral("Ponto de entrada \"%1\" (%2) ausente em %3")
                     .arg(name, QString::fromLatin1(symbol), path);
    }
    return entry;
}

int loadedLibraryCount()
{
    return int(loadedLibraries().size());
}

} // namespace engine
