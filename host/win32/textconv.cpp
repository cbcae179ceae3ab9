/*
 * Thin wrappers over Qt's UTF-8 and UTF-16 conversions. The Utf8FromUtf16 overloads first check
 * surrogate pairing with IsValidUtf16 and give an empty array for invalid input.
 */
#include "textconv.h"

QString Utf8ToUtf16(const QByteArray &utf8)
{
    return QString::fromUtf8(utf8);
}

QByteArray Utf16ToUtf8(const QString &wide)
{
    return wide.toUtf8();
}

bool IsValidUtf16(const QString &wide)
{
    for (qsizetype i = 0; i < wide.size(); ++i) {
        const QChar c = wide.at(i);
        // A high surrogate must be followed by a low one, and the pair is skipped as a unit.
        // Examples: D800 DC00 passes, a lone D800 fails, DC00 first fails.
        if (c.isHighSurrogate()) {
            if (i + 1 >= wide.size() || !wide.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

QByteArray Utf8FromUtf16(const char16_t *wide, qsizetype length)
{
    if (!wide)
        return {};
    return Utf8FromUtf16(QString(reinterpret_cast<const QChar *>(wide), length));
}

QByteArray Utf8FromUtf16(const QString &wide)
{
    if (!IsValidUtf16(wide))
        return {};
    return wide.toUtf8();
}
