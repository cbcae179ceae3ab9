#include "mapClass/depart.h"

Depart Depart::fromJson(const platform::JsonValue &value)
{
    const platform::JsonValue &row = rules::row(value);
    return Depart{
        .codDepart = rules::orDefault(row, u"COD_DEPART"),
        .descricao = rules::orDefault(row, u"DESCRICAO"),
    };
}
