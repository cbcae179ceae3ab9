/*
 * Reads a department from either JSON form. Both keys go through orDefault.
 */
#include "mapClass/depart.h"

namespace {

template<typename Row>
Depart readDepart(const Row &value)
{
    const auto &row = rules::row(value);
    // A shared template serves both overloads.
    return Depart{
        .codDepart = rules::orDefault(row, u"COD_DEPART"),
        .descricao = rules::orDefault(row, u"DESCRICAO"),
    };
}

} // namespace

Depart Depart::fromJson(const platform::JsonValue &value)
{
    return readDepart(value);
}

Depart Depart::fromJson(const platform::JsonRow &row)
{
    return readDepart(row);
}
