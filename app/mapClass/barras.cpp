/*
 * Reads a barcode row from either JSON form, taking each key through orDefault.
 */
#include "mapClass/barras.h"

Barras Barras::fromJson(const platform::JsonValue &value)
{
    const auto &row = rules::row(value);
    return Barras{
        .codigoBarras = TextField(rules::orDefault(row, u"CODIGO_BARRAS")),
        .codProd = TextField(rules::orDefault(row, u"COD_PROD")),
    };
}

// Unlike the value form, which wraps each read in a TextField, this form passes store so orDefault
// keeps the texts there.
Barras Barras::fromJson(const platform::JsonRow &value, TextStore &store)
{
    const auto &row = rules::row(value);
    return Barras{
        .codigoBarras = rules::orDefault(row, u"CODIGO_BARRAS", store),
        .codProd = rules::orDefault(row, u"COD_PROD", store),
    };
}
