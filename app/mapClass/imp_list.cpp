/*
 * Reads a print list from one server row through one template shared by both row kinds.
 */
#include "mapClass/imp_list.h"

namespace {

template<typename Row>
ImpList readImpList(const Row &value)
{
    const auto &row = rules::row(value);
    // A missing or null key gives an empty text; a non-string throws.
    return ImpList{
        .codLista = rules::orDefault(row, u"COD_LISTA"),
        .descricao = rules::orDefault(row, u"DESCRICAO"),
        .chkAtivo = rules::orDefault(row, u"CHK_ATIVO"),
    };
}

} // namespace

ImpList ImpList::fromJson(const platform::JsonValue &value)
{
    return readImpList(value);
}

ImpList ImpList::fromJson(const platform::JsonRow &row)
{
    return readImpList(row);
}
