#include "mapClass/item_imp.h"

ItemImp ItemImp::fromJson(const platform::JsonValue &value)
{
    const platform::JsonValue &row = rules::row(value);
    return ItemImp{
        .codLista = rules::required(row, u"COD_LISTA"),
        .codDepart = rules::required(row, u"COD_DEPART"),
        .codSubdepart = rules::required(row, u"COD_SUBDEPART"),
        .codImp = rules::required(row, u"COD_IMP"),
    };
}
