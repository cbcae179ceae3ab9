#pragma once
// The pure half of the scan routing: cleaning a scanned code, telling what kind of code it is,
// the comanda number of a card, the fields of a scale label and the quantity a label's price
// pays for. No state, no I/O: the router and the fuzz target call these directly.

#include <QString>
#include <optional>

namespace BarcodeRules {

// Every carriage return, line feed, tab and space removed, then trimmed.
QString normalize(const QString &code);

enum class ScanKind { Empty, Badge, Comanda, Product };
// What a normalised, upper-cased scan is: "V..." a badge, "C..." or at most 7 characters a
// comanda card, anything longer a product or scale label. Lengths count the upper-cased code.
ScanKind classify(const QString &upper);

// The comanda number of a normalised card code: a leading "C"/"c" dropped; when the code started
// with it or has fewer than 8 characters, the first run of ASCII digits of the rest. None when
// there is no such run, the code passes neither test, or the number does not fit an int.
std::optional<qint64> comandaNumber(const QString &code);

// A scale label: starts with "2" and has 12 characters or more.
bool isScaleLabel(const QString &code);

struct LabelFields
{
    QString codProd;   // without leading zeros
    qint64 priceCents; // the price printed on the label
};
// The product code and price of a scale label, laid out by the store's COD_BAL ("6", "5", or
// anything else, none included). None when a field is not all ASCII digits.
std::optional<LabelFields> labelFields(const QString &code, const std::optional<QString> &codBal);

// The quantity the label's price pays for at `unitPrice` (the product's price text): no decimals
// for a unit product ("UN"), three for any other. None when the unit price is not a number or
// not above 0.
std::optional<QString> labelQuantity(qint64 priceCents, const QString &unitPrice, const QString &unit);

} // namespace BarcodeRules
