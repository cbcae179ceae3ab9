/*
 * Reads a department with its print-routing counts from either JSON form. All five keys go through
 * orDefault, so the counts stay as text.
 */
#include "mapClass/dp_list_imp.h"

namespace {

template<typename Row>
DpListImp readDpListImp(const Row &value)
{
    const auto &row = rules::row(value);
    // The counts are kept as text, not parsed as numbers.
    return DpListImp{
        .codDepart = rules::orDefault(row, u"COD_DEPART"),
        .descricao = rules::orDefault(row, u"DESCRICAO"),
        .countSubdepart = rules::orDefault(row, u"COUNT_SUBDEPART"),
        .countSubdepartImpressao = rules::orDefault(row, u"COUNT_SUBDEPART_IMPRESSAO"),
        .countDepartImpressao = rules::orDefault(row, u"COUNT_DEPART_IMPRESSAO"),
    };
}

} // namespace

DpListImp DpListImp::fromJson(const platform::JsonValue &value)
{
    return readDpListImp(value);
}

DpListImp DpListImp::fromJson(const platform::JsonRow &row)
{
    return readDpListImp(row);
}
