/*
 * Reads a subdepartment from one server row whose keys come in lower case.
 */
#include "mapClass/sub_depart.h"

namespace {

template<typename Row>
SubDepart readSubDepart(const Row &value)
{
    const auto &row = rules::row(value);
    // All four keys are required strings: a missing key or a null throws TypeError just as a
    // number does, so an incomplete subdepartment fails its row.
    return SubDepart{
        .codDepart = rules::required(row, u"cod_depart"),
        .codSubdepart = rules::required(row, u"cod_subdepart"),
        .dscSubdepart = rules::required(row, u"dsc_subdepart"),
        .idSubdepartamento = rules::required(row, u"id_subdepartamento"),
    };
}

} // namespace

SubDepart SubDepart::fromJson(const platform::JsonValue &value)
{
    return readSubDepart(value);
}

SubDepart SubDepart::fromJson(const platform::JsonRow &row)
{
    return readSubDepart(row);
}
