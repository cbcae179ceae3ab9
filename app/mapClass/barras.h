#pragma once
// A further barcode linked to a product.

#include "mapClass/record_rules.h"

struct Barras
{
    QString codigoBarras;
    QString codProd;

    // Reads one server row; throws platform::TypeError when a key breaks its rule.
    static Barras fromJson(const platform::JsonValue &value);
    // The same row read straight from the parser (the big lists).
    static Barras fromJson(const platform::JsonRow &row);
};
