#pragma once
// Fixed-decimal arithmetic on values as they are written: weights in kilograms with three decimals,
// grams, money with two. Money and quantities from the store server are kept as whole numbers of
// cents and thousandths (the second half of this file), so sums and the 10 % fee are exact. Rounding works on the shortest decimal text of a double, so 0.0405 rounds
// to 0.041 as a person reading "0.0405" expects, not by the binary value just below it.

#include <QString>
#include <QStringView>
#include <optional>

namespace decimal {

// `value` rounded to `places` decimals (0..15), halves away from zero. Non-finite values come
// back unchanged.
double round(double value, int places);

// `value` × 10^places, rounded to a whole number, halves away from zero: grams of a weight in kg
// (places 3), cents of an amount (places 2). None when the result does not fit in 64 bits or the
// value is not finite.
std::optional<qint64> toUnits(double value, int places);

// Fixed notation with exactly `places` decimals and a point, rounded halves away from zero; no
// exponent, no sign on a value that rounds to zero. "" for a value that is not finite.
QString format(double value, int places);

// How strictly `parse` reads a decimal text.
struct ParseRules
{
    // Also take "," as the decimal separator.
    bool comma = false;
    // Longest text accepted (after trimming, when trimming); 0 = any length.
    int maxLength = 0;
    bool trim = false;
};

// Reads an optional sign ("+" or "-"), digits and at most one separator, with at least one digit;
// no exponent, no "nan" or "inf", no thousands separators. None for anything else.
std::optional<double> parse(QStringView text, ParseRules rules = {});

// Whole units of 10^-places (0..5): the exact value of a decimal text, rounded halves away from
// zero. Takes blanks around it, a sign, digits with at most one point (".5" and "5." included)
// and an exponent ("1.5e3"); no comma, no "NaN" or "Infinity". None for anything else and for a
// value above 10^13 in size.
std::optional<qint64> parseUnits(QStringView text, int places);

// The sign of a decimal text in the syntax parseUnits reads (-1, 0 or 1), exact at any size and
// any number of decimals: "0.000004" and "1e30" are above zero, "-0.0" is zero. None for a text
// that is not a number.
std::optional<int> sign(QStringView text);

// The server's numbers as the receipts and screens read them: a text that is not a number
// ("5,50", "abc", "NaN", "") or is above 10^13 counts as 0.
inline qint64 cents(QStringView text) { return parseUnits(text, 2).value_or(0); }
inline qint64 thousandths(QStringView text) { return parseUnits(text, 3).value_or(0); }

// value / divisor (divisor > 0), halves away from zero: 10 % of 1605 cents is 161.
qint64 divideRounded(qint64 value, qint64 divisor);

// Units of 10^-places in fixed notation with exactly `places` decimals and `point` between
// them; a minus sign only on a value below zero, so never "-0.00".
QString formatUnits(qint64 units, int places, QChar point = u'.');
inline QString formatCents(qint64 cents, QChar point = u'.') { return formatUnits(cents, 2, point); }

// A number as the order screens read a typed quantity or a server price: a decimal with a point,
// blanks around allowed ("1,5", "1.2.3", "*" and "" are not numbers). None for anything else.
std::optional<double> number(QStringView text);
// The same, with 0 for a text that is not a number.
double numberOr0(QStringView text);

// The shortest fixed-notation text that reads back to the same double, never with an exponent,
// always with a point and at least one decimal: 13.0, 3.3000000000000003, 0.001. "" when the
// value is not finite.
QString shortest(double value);

} // namespace decimal
