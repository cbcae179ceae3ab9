/*
 * Reads one print-routing row, in which all four keys are required.
 */
#include "mapClass/item_imp.h"

namespace {

template<typename Row>
ItemImp readItemImp(const Row &value)
{
    const auto &row = rules::row(value);
    // A missing key, a null or a number in any of the four throws TypeError, so the row is never
    // half filled.
    return ItemImp{
        .codLista = rules::required(row, u"COD_LISTA"),
        .codDepart = rules::required(row, u"COD_DEPART"),
        .codSubdepart = rules::required(row, u"COD_SUBDEPART"),
        .codImp = rules::required(row, u"COD_IMP"),
    };
}

} // namespace

ItemImp ItemImp::fromJson(const platform::JsonValue &value)
{
    return readItemImp(value);
}

ItemImp ItemImp::fromJson(const platform::JsonRow &row)
{
    return readItemImp(row);
}
