#include "mapClass/barras.h"

namespace {

template<typename Row>
Barras readBarras(const Row &value)
{
    const auto &row = rules::row(value);
    return Barras{
        .codigoBarras = rules::orDefault(row, u"CODIGO_BARRAS"),
        .codProd = rules::orDefault(row, u"COD_PROD"),
    };
}

} // namespace

Barras Barras::fromJson(const platform::JsonValue &value)
{
    return readBarras(value);
}

Barras Barras::fromJson(const platform::JsonRow &row)
{
    return readBarras(row);
}
