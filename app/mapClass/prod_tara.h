#pragma once
// The tare of one product, in kilograms.

#include "mapClass/record_rules.h"

struct ProdTara
{
    QString codProd;
    QString vlrTara;

    // Reads one server row; throws platform::TypeError when a key breaks its rule.
    static ProdTara fromJson(const platform::JsonValue &value);
    // The same row read straight from the parser (the big lists).
    static ProdTara fromJson(const platform::JsonRow &row);
};
