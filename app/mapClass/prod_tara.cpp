/*
 * Reads a product's tare from one server row.
 */
#include "mapClass/prod_tara.h"

namespace {

template<typename Row>
ProdTara readProdTara(const Row &value)
{
    const auto &row = rules::row(value);
    // anyText also accepts numbers, so a vlr_tara sent as 0.25 reads as its decimal text; a
    // missing or null key reads as an empty text.
    return ProdTara{
        .codProd = rules::anyText(row, u"cod_prod", {}),
        .vlrTara = rules::anyText(row, u"vlr_tara", {}),
    };
}

} // namespace

ProdTara ProdTara::fromJson(const platform::JsonValue &value)
{
    return readProdTara(value);
}

ProdTara ProdTara::fromJson(const platform::JsonRow &row)
{
    return readProdTara(row);
}
