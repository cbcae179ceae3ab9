#pragma once
// Fixed-decimal arithmetic on values as they are written: weights in kilograms with three decimals,
// grams, money with two. Rounding works on the shortest decimal text of a double, so 0.0405 rounds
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

} // namespace decimal
