#include "utils/decimal.h"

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
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.erase(0, 1);
    const auto point = text.find('.');
    std::string whole = point == std::string::npos ? text : text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);

    bool carry = fraction.size() > size_t(places) && fraction[size_t(places)] >= '5';
    fraction.resize(size_t(places), '0');
    std::string digits = whole + fraction;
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
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    std::string out = (negative && !zero) ? "-" : "";
    out += whole;
    if (places > 0)
        out += "." + fraction;
    return out;
}

int clampPlaces(int places)
{
    return places < 0 ? 0 : (places > 15 ? 15 : places);
}

} // namespace

double round(double value, int places)
{
    if (!std::isfinite(value))
        return value;
    const std::string text = roundedText(value, clampPlaces(places));
    double out = 0;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

std::optional<qint64> toUnits(double value, int places)
{
    if (!std::isfinite(value))
        return std::nullopt;
    std::string text = roundedText(value, clampPlaces(places));
    std::erase(text, '.');
    qint64 out = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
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
    if (text.isEmpty() || (rules.maxLength > 0 && text.size() > rules.maxLength))
        return std::nullopt;
    std::string plain;
    plain.reserve(size_t(text.size()));
    qsizetype i = 0;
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
    if (!digit)
        return std::nullopt;
    double out = 0;
    const char *begin = plain.data();
    const auto result = std::from_chars(begin, begin + plain.size(), out, std::chars_format::fixed);
    if (result.ec != std::errc() || !std::isfinite(out))
        return std::nullopt;
    return out;
}

} // namespace decimal
