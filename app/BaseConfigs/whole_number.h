#pragma once
// Numbers that arrive as text (a typed comanda number, a record's table or item count) read as a
// whole number, checked: anything that is not one (empty, ".", "1.5", letters, too many digits
// for the field) counts as 0.

#include <QString>
#include <limits>

inline int wholeNumberOr0(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'))))
            return 0;
    }
    bool ok = false;
    const qlonglong value = t.toLongLong(&ok);
    if (!ok || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return 0;
    return int(value);
}
