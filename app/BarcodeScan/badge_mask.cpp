/*
 * Hides all but the leading "V" of a badge before it reaches a log line, and hands any other code
 * back exactly as given.
 */
#include "BarcodeScan/badge_mask.h"

namespace BadgeMask {

QString mask(const QString &code)
{
    QString normalized;
    normalized.reserve(code.size());
    for (const QChar c : code) {
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n') && c != QLatin1Char('\t') && c != QLatin1Char(' '))
            normalized.append(c);
    }
    normalized = normalized.trimmed();
    if (!normalized.startsWith(QLatin1Char('V'), Qt::CaseInsensitive))
        return code;
    // E.g. " v123 " loses its blanks to "v123" and comes back as "V***".
    return QLatin1Char('V') + QString(normalized.size() - 1, QLatin1Char('*'));
}

} // namespace BadgeMask
