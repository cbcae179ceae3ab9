#pragma once
// For the fuzz targets of the terminal's own files: a documents and an application-support
// folder of their own, made once per process, and the input written as one of their files.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>

namespace fuzzfiles {

[[noreturn]] inline void fault(const char *target, const char *what)
{
    std::fprintf(stderr, "%s: %s\n", target, what);
    __builtin_trap();
}

// The folder both variables point to; the files of the terminal and of the host live there.
inline const QString &folder()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        qputenv("QUILLO_DOCUMENTS_DIR", dir.path().toUtf8());
        qputenv("QUILLO_APP_SUPPORT_DIR", dir.path().toUtf8());
        return dir.path();
    }();
    return path;
}

// Replaces `name` in the folder with `bytes` and takes away what an earlier input left beside it.
inline QString write(const QString &name, const QByteArray &bytes)
{
    const QString path = folder() + QLatin1Char('/') + name;
    QFile::remove(path + QStringLiteral(".bad"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fault("fuzzfiles", "cannot write the input file");
    return path;
}

} // namespace fuzzfiles
