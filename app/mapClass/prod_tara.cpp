#include "mapClass/prod_tara.h"

ProdTara ProdTara::fromJson(const platform::JsonValue &value)
{
    const platform::JsonValue &row = rules::row(value);
    return ProdTara{
        .codProd = rules::anyText(row, u"cod_prod", {}),
        .vlrTara = rules::anyText(row, u"vlr_tara", {}),
    };
}
