/*
 * Reads the process's arguments from the kernel's NUL-separated copy, decoding each one as strict
 * UTF-8.
 */
#include "commandline.h"

#include <QFile>
#include <QStringDecoder>

namespace {

QString Utf8ToText(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    // Any malformed byte sequence makes the whole argument empty rather than partly replaced.
    return decoder.hasError() ? QString() : text;
}

} // namespace

QStringList GetCommandLineArguments()
{
    // The kernel's copy: NUL-terminated arguments, the program first.
    QFile file(QStringLiteral("/proc/self/cmdline"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> parts = file.readAll().split('\0');
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast(); // after the final terminator
    QStringList arguments;
    // Starts at 1 to skip the program name.
    for (qsizetype i = 1; i < parts.size(); ++i)
        arguments.append(Utf8ToText(parts[i]));
    return arguments;
}
