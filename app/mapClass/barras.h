#pragma once
// A further barcode linked to a product.

#include "mapClass/record_rules.h"

struct Barras
{
    QString codigoBarras;
    QString codProd;

    // Reads one server row; throws platform::TypeError when a key breaks its rule.
    static Barras fromJson(const platform::JsonValue &value);
};
