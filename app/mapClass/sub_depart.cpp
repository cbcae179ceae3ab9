#include "mapClass/sub_depart.h"

SubDepart SubDepart::fromJson(const platform::JsonValue &value)
{
    const platform::JsonValue &row = rules::row(value);
    return SubDepart{
        .codDepart = rules::required(row, u"cod_depart"),
        .codSubdepart = rules::required(row, u"cod_subdepart"),
        .dscSubdepart = rules::required(row, u"dsc_subdepart"),
        .idSubdepartamento = rules::required(row, u"id_subdepartamento"),
    };
}
