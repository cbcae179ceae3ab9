/*
 * Cleans server text for the receipt printers and measures it in graphemes. printable replaces
 * each control code point with a space and then applies NFC. columns, firstColumns and lastColumns
 * all cut at the boundaries that graphemeEnds reports, so a base letter and its combining marks
 * stay together.
 */
#include "utils/receipt_text.h"

#include <QList>
#include <QTextBoundaryFinder>

namespace {

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Positions where each grapheme ends.
QList<qsizetype> graphemeEnds(const QString &s)
{
    QList<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    finder.toStart();
    // toNextBoundary gives -1 past the end, which ends the loop; the start position 0 is never
    // recorded, so "abc" gives 1, 2, 3.
    while (finder.toNextBoundary() > 0)
        ends << finder.position();
    return ends;
}

} // namespace

namespace receipt {

QString printable(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (const char32_t c : s.toUcs4())
        out += isControl(c) ? QString(QLatin1Char(' ')) : QString::fromUcs4(&c, 1);
    return out.normalized(QString::NormalizationForm_C);
}

int columns(const QString &s)
{
    return int(graphemeEnds(s).size());
}

QString firstColumns(const QString &s, int n)
{
    if (n <= 0)
        return {};
    const QList<qsizetype> ends = graphemeEnds(s);
    return ends.size() <= n ? s : s.left(ends[n - 1]);
}

QString lastColumns(const QString &s, int n)
{
    if (n <= 0)
        return {};
    const QList<qsizetype> ends = graphemeEnds(s);
    // Example: "abc" gives ends 1, 2, 3; with n = 2, ends[0] = 1 and mid(1) is "bc", which starts
    // where the last n graphemes begin.
    return ends.size() <= n ? s : s.mid(ends[ends.size() - n - 1]);
}

} // namespace receipt
