#include "mapClass/barras.h"

Barras Barras::fromJson(const platform::JsonValue &value)
{
    const platform::JsonValue &row = rules::row(value);
    return Barras{
        .codigoBarras = rules::orDefault(row, u"CODIGO_BARRAS"),
        .codProd = rules::orDefault(row, u"COD_PROD"),
    };
}
