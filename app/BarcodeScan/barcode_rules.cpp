/*
 * Pure text rules for scans: cleaning a code, classifying it, and reading numbers out of comanda
 * cards and scale labels. Numbers are built digit by digit from ASCII digits only, so other
 * Unicode digits never count. Label prices stay in integer cents and unit prices in units of
 * 10^-5, so the quantity comes from rounded integer division rather than floating point.
 */
#include "BarcodeScan/barcode_rules.h"

#include "utils/decimal.h"

#include <limits>

namespace BarcodeRules {

namespace {

bool asciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool allAsciiDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (!asciiDigit(c))
            return false;
    }
    return true;
}

} // namespace

QString normalize(const QString &code)
{
    QString out;
    out.reserve(code.size());
    for (QChar c : code) {
        if (c == u'\r' || c == u'\n' || c == u'\t' || c == u' ')
            continue;
        out.append(c);
    }
    return out.trimmed();
}

ScanKind classify(const QString &upper)
{
    if (upper.isEmpty())
        return ScanKind::Empty;
    if (upper.startsWith(u'V'))
        return ScanKind::Badge;
    if (upper.startsWith(u'C') || upper.size() <= 7)
        return ScanKind::Comanda;
    return ScanKind::Product;
}

std::optional<qint64> comandaNumber(const QString &code)
{
    const bool card = code.startsWith(u'C') || code.startsWith(u'c');
    // A bare code of 8 or more characters is not a card, but "C12345678" still passes because of
    // its "C".
    if (!card && code.size() >= 8)
        return std::nullopt;
    const QStringView rest = QStringView(code).mid(card ? 1 : 0);
    qsizetype start = 0;
    // Anything before the first digit is skipped, so "CX12" gives 12; the number ends at the first
    // non-digit after it.
    while (start < rest.size() && !asciiDigit(rest[start]))
        ++start;
    if (start == rest.size())
        return std::nullopt;
    qsizetype end = start;
    while (end < rest.size() && asciiDigit(rest[end]))
        ++end;
    // Leading zeros do not count against the size: "C00123" is comanda 123.
    qint64 value = 0;
    for (qsizetype i = start; i < end; ++i) {
        value = value * 10 + (rest[i].unicode() - u'0');
        // Checked after each digit, so a long run stops well before the qint64 could overflow.
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return value;
}

bool isScaleLabel(const QString &code)
{
    return code.startsWith(u'2') && code.size() >= 12;
}

std::optional<LabelFields> labelFields(const QString &code, const std::optional<QString> &codBal)
{
    if (code.size() < 12)
        return std::nullopt;
    const QStringView view(code);
    qsizetype codeLength = 4;
    // COD_BAL sets the product code's length (6, 5, otherwise 4); the reais field takes the rest
    // of characters 1 to 9.
    if (codBal == QLatin1String("6"))
        codeLength = 6;
    else if (codBal == QLatin1String("5"))
        codeLength = 5;
    const QStringView product = view.mid(1, codeLength);
    // E.g. "200120001550" with no COD_BAL gives product "0012", reais "00015" and centavos "50",
    // so codProd "12" and priceCents 1550.
    const QStringView reais = view.mid(1 + codeLength, 9 - codeLength);
    const QStringView centavos = view.mid(10, 2);
    if (!allAsciiDigits(product) || !allAsciiDigits(reais) || !allAsciiDigits(centavos))
        return std::nullopt;
    qint64 number = 0;
    for (QChar c : product)
        number = number * 10 + (c.unicode() - u'0');
    qint64 cents = 0;
    for (QChar c : reais)
        cents = cents * 10 + (c.unicode() - u'0');
    cents = cents * 100 + (centavos[0].unicode() - u'0') * 10 + (centavos[1].unicode() - u'0');
    return LabelFields{QString::number(number), cents};
}

std::optional<QString> labelQuantity(qint64 priceCents, const QString &unitPrice, const QString &unit)
{
    // Exact arithmetic: the unit price in units of 10^-5, the label price in cents.
    const std::optional<qint64> unitUnits = decimal::parseUnits(unitPrice, 5);
    if (!unitUnits || *unitUnits <= 0)
        return std::nullopt;
    if (unit == QLatin1String("UN"))
        return decimal::formatUnits(decimal::divideRounded(priceCents * 1000, *unitUnits), 0);
    // The quotient comes out in thousandths: 1550 cents at "10.00" (1000000 units) gives 1550,
    // shown as "1.550".
    return decimal::formatUnits(decimal::divideRounded(priceCents * 1000000, *unitUnits), 3);
}

} // namespace BarcodeRules
