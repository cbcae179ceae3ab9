#pragma once
// Conversions between the UTF-8 texts of the channels and the wide (UTF-16) texts that Windows
// and the OPOS controls take. A QString is the wide text: its units are UTF-16.

#include <QByteArray>
#include <QString>

// Plain conversions of the whole text; empty in gives empty out.
QString Utf8ToUtf16(const QByteArray &utf8);
QByteArray Utf16ToUtf8(const QString &wide);
// Refuses invalid UTF-16 (a lone surrogate): a null input or a failed conversion gives "".
QByteArray Utf8FromUtf16(const char16_t *wide, qsizetype length);
QByteArray Utf8FromUtf16(const QString &wide);
// True when every surrogate in `wide` is part of a pair.
bool IsValidUtf16(const QString &wide);
