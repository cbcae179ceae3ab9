/*
 * Rounds, formats and parses decimal numbers by working on their decimal digits rather than on
 * binary arithmetic. Doubles go through roundedText, which takes the shortest fixed text and
 * rounds its digits by hand; round, toUnits and format read that text back. Server texts for money
 * and quantities go through scan, which splits a text into sign, significant digits and point
 * position; sign and parseUnits build on it and never pass through a double. divideRounded and
 * formatUnits then work on the resulting whole-unit integers.
 */
#include "utils/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace decimal {

namespace {

// Shortest fixed-notation text that reads back as `value`, and its rounding to `places` decimals,
// both as plain digit strings: sign, integer digits, ".", exactly `places` decimals.
std::string roundedText(double value, int places)
{
    // Large enough for any finite double in fixed notation: the largest has 309 integer digits,
    // the smallest needs a few hundred decimals.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.erase(0, 1);
    const auto point = text.find('.');
    std::string whole = point == std::string::npos ? text : text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);

    // The first dropped decimal decides: 5 or more carries into the last kept digit, and since the
    // sign was removed, halves go away from zero. 0.0405 at 3 places: fraction "0405", its fourth
    // digit is 5, so "040" becomes "041".
    bool carry = fraction.size() > size_t(places) && fraction[size_t(places)] >= '5';
    fraction.resize(size_t(places), '0');
    std::string digits = whole + fraction;
    // The carry walks left through the joined integer and decimal digits, turning 9s into 0s.
    // 9.995 at 2 places: digits "999" become "000", the leftover carry prepends 1, giving 10.00.
    for (auto it = digits.rbegin(); carry && it != digits.rend(); ++it) {
        if (*it == '9') {
            *it = '0';
        } else {
            ++*it;
            carry = false;
        }
    }
    if (carry)
        digits.insert(digits.begin(), '1');
    whole = digits.substr(0, digits.size() - size_t(places));
    fraction = digits.substr(digits.size() - size_t(places));
    // A result of only zeros loses its sign, so -0.0004 at 3 places gives 0.000, not -0.000.
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    std::string out = (negative && !zero) ? "-" : "";
    out += whole;
    if (places > 0)
        out += "." + fraction;
    return out;
}

int clampPlaces(int places)
{
    // The clamped count is what round, toUnits and format actually use.
    return places < 0 ? 0 : (places > 15 ? 15 : places);
}

} // namespace

double round(double value, int places)
{
    if (!std::isfinite(value))
        return value;
    const std::string text = roundedText(value, clampPlaces(places));
    double out = 0;
    // The rounded text is plain fixed notation, so from_chars reads it back as the double nearest
    // those digits.
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

std::optional<qint64> toUnits(double value, int places)
{
    if (!std::isfinite(value))
        return std::nullopt;
    std::string text = roundedText(value, clampPlaces(places));
    // Dropping the point leaves value × 10^places as one digit string: 1.5 at 2 places is "1.50",
    // read as 150.
    std::erase(text, '.');
    qint64 out = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    // A number beyond 64 bits makes from_chars report an error, which gives none.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return out;
}

QString format(double value, int places)
{
    if (!std::isfinite(value))
        return {};
    return QString::fromStdString(roundedText(value, clampPlaces(places)));
}

std::optional<double> parse(QStringView text, ParseRules rules)
{
    if (rules.trim)
        text = text.trimmed();
    // With trim set, the length limit applies to the trimmed text.
    if (text.isEmpty() || (rules.maxLength > 0 && text.size() > rules.maxLength))
        return std::nullopt;
    std::string plain;
    plain.reserve(size_t(text.size()));
    qsizetype i = 0;
    // A plus sign is dropped and a minus kept, so plain holds only what from_chars reads.
    if (text[0] == u'-' || text[0] == u'+') {
        if (text[0] == u'-')
            plain += '-';
        i = 1;
    }
    bool separator = false;
    bool digit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            plain += char(c.unicode());
            digit = true;
        } else if (c == u'.' || (rules.comma && c == u',')) {
            if (separator)
                return std::nullopt;
            separator = true;
            plain += '.';
        } else {
            return std::nullopt;
        }
    }
    // A sign or separator alone, such as "-" or ".", is not a number.
    if (!digit)
        return std::nullopt;
    double out = 0;
    const char *begin = plain.data();
    const auto result = std::from_chars(begin, begin + plain.size(), out, std::chars_format::fixed);
    // A value too large for a double makes from_chars report an error, so it gives none.
    if (result.ec != std::errc() || !std::isfinite(out))
        return std::nullopt;
    return out;
}

namespace {

// The largest whole part parseUnits accepts; exactly 10^13 passes only when no decimal after the
// point is non-zero.
constexpr qint64 kLargestWhole = 10'000'000'000'000; // 10^13

qint64 power10(int exponent)
{
    qint64 out = 1;
    // Callers pass at most 6, so the product stays far inside 64 bits.
    while (exponent-- > 0)
        out *= 10;
    return out;
}

// A decimal text as parseUnits takes it: its sign, its significant digits (no leading zeros) and
// where the point falls among them, so the value is 0.<digits> x 10^pointAt. None when the text
// is not a number.
struct Scanned
{
    bool negative = false;
    std::string digits;
    qint64 pointAt = 0;
};

// Reads the trimmed text as sign, digits with one optional point, then an optional exponent.
// "-00.0120e2": both leading zeros are skipped, the zero after the point makes pointAt -1, digits
// become "120", and the exponent 2 raises pointAt to 1, so 0.120 × 10^1 = -1.2.
std::optional<Scanned> scan(QStringView text)
{
    text = text.trimmed();
    qsizetype i = 0;
    Scanned out;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        out.negative = text[i++] == u'-';

    std::string &digits = out.digits;
    qint64 &pointAt = out.pointAt; // digits before the point
    bool point = false;
    bool anyDigit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            anyDigit = true;
            if (digits.empty() && c == u'0') {
                // A leading zero says nothing, but one after the point still shifts the rest.
                if (point)
                    --pointAt;
                continue;
            }
            digits += char(c.unicode());
            if (!point)
                ++pointAt;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            // Any other character, a second point included, ends the digits; after them only an
            // exponent may follow.
            break;
        }
    }
    // A text with no digit at all, like "." or "+", is not a number; "0.0" has digits and scans as
    // zero.
    if (!anyDigit)
        return std::nullopt;
    if (i < text.size()) {
        if (text[i] != u'e' && text[i] != u'E')
            return std::nullopt;
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
            negativeExponent = text[i++] == u'-';
        if (i == text.size())
            return std::nullopt;
        qint64 exponent = 0;
        for (; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c < u'0' || c > u'9')
                return std::nullopt;
            // The exponent is capped at 100000 so it cannot overflow; such a value is still far
            // too large or too small for parseUnits.
            exponent = std::min<qint64>(exponent * 10 + (c.unicode() - u'0'), 100'000);
        }
        pointAt += negativeExponent ? -exponent : exponent;
    }
    return out;
}

} // namespace

std::optional<int> sign(QStringView text)
{
    const std::optional<Scanned> scanned = scan(text);
    if (!scanned)
        return std::nullopt;
    // Leading zeros are dropped, so any digit left makes the value non-zero.
    if (scanned->digits.empty())
        return 0;
    return scanned->negative ? -1 : 1;
}

std::optional<qint64> parseUnits(QStringView text, int places)
{
    // 10^13 in units of 10^-5 still fits in 64 bits; in units of 10^-6 it would not.
    places = places < 0 ? 0 : (places > 5 ? 5 : places);
    const std::optional<Scanned> scanned = scan(text);
    if (!scanned)
        return std::nullopt;
    const bool negative = scanned->negative;
    const std::string &digits = scanned->digits;
    const qint64 pointAt = scanned->pointAt;
    // Only zeros: the value is 0, whatever the exponent.
    if (digits.empty())
        return 0;
    // Value = 0.<digits> x 10^pointAt. Anything with more than 14 whole digits is too large.
    if (pointAt > 14)
        return std::nullopt;

    // Too small to reach the last decimal kept, even rounded.
    if (pointAt < -places)
        return 0;

    qint64 whole = 0;
    qint64 fraction = 0;   // the first `places` decimals
    bool roundUp = false;  // the decimal after them is 5 or more: halves go away from zero
    const auto digitAt = [&](qint64 position) {
        return position < 0 || position >= qint64(digits.size()) ? 0 : digits[size_t(position)] - '0';
    };
    // Walks digit positions from the first whole digit (or 0 when the value is below 1) to the
    // first dropped decimal, reading positions outside the digits as 0. Digits "1234", pointAt 2,
    // places 1: whole 12, fraction 3, next digit 4 does not round, so 123 units.
    for (qint64 position = std::min<qint64>(pointAt, 0); position <= pointAt + places; ++position) {
        const int digit = digitAt(position);
        const qint64 decimal = position - pointAt; // 0 = first decimal
        if (decimal < 0)
            whole = whole * 10 + digit;
        else if (decimal < places)
            fraction = fraction * 10 + digit;
        else
            roundUp = digit >= 5;
    }
    bool beyond = false; // a non-zero decimal anywhere (for the 10^13 limit)
    // Checks every digit after the point, not just the kept ones, so 10^13 plus any tiny fraction
    // is refused.
    for (qint64 position = std::max<qint64>(pointAt, 0); position < qint64(digits.size()); ++position)
        beyond = beyond || digits[size_t(position)] != '0';
    if (whole > kLargestWhole || (whole == kLargestWhole && beyond))
        return std::nullopt;
    // whole stays at most 10^13 and places at most 5, so units fits in 64 bits. Rounding up can
    // carry into the whole part: 0.999 at 2 places gives 99 + 1 = 100.
    qint64 units = whole * power10(places) + fraction + (roundUp ? 1 : 0);
    return negative ? -units : units;
}

qint64 divideRounded(qint64 value, qint64 divisor)
{
    // Truncating division, then one step away from zero when twice the remainder's size reaches
    // the divisor: -1605 / 10 gives -160, rest -5, so -161.
    const qint64 quotient = value / divisor;
    const qint64 rest = value % divisor;
    if (2 * (rest < 0 ? -rest : rest) >= divisor)
        return quotient + (value < 0 ? -1 : 1);
    return quotient;
}

QString formatUnits(qint64 units, int places, QChar point)
{
    // More than 6 places is cut to 6, where power10 still fits.
    places = places < 0 ? 0 : (places > 6 ? 6 : places);
    const qint64 scale = power10(places);
    const bool negative = units < 0;
    // Negating through unsigned arithmetic keeps the smallest qint64 from overflowing.
    const quint64 size = negative ? quint64(0) - quint64(units) : quint64(units);
    QString out = negative ? QStringLiteral("-") : QString();
    out += QString::number(size / quint64(scale));
    if (places > 0)
        out += point + QStringLiteral("%1").arg(size % quint64(scale), places, 10, QLatin1Char('0'));
    return out;
}

std::optional<double> number(QStringView text)
{
    ParseRules rules;
    // Only trimming: no comma and no length limit.
    rules.trim = true;
    return parse(text, rules);
}

double numberOr0(QStringView text)
{
    return number(text).value_or(0.0);
}

QString shortest(double value)
{
    if (!std::isfinite(value))
        return {};
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    // Integral values get ".0" so the text always shows a point.
    if (text.find('.') == std::string::npos)
        text += ".0";
    return QString::fromStdString(text);
}

} // namespace decimal
