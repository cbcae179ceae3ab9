#pragma once
// A further barcode linked to a product. A store links tens of thousands, so, like the products,
// its texts are kept as the reply's bytes and made into QStrings when read (see TextField).

#include "mapClass/record_rules.h"
#include "mapClass/text_field.h"

struct Barras
{
    TextField codigoBarras;
    TextField codProd;

    // Reads one server row; throws platform::TypeError when a key breaks its rule.
    static Barras fromJson(const platform::JsonValue &value);
    // The same row read straight from the parser (the big lists), its texts kept in `store`.
    static Barras fromJson(const platform::JsonRow &row, TextStore &store);
};
