#include "mapClass/imp_list.h"

ImpList ImpList::fromJson(const platform::JsonValue &value)
{
    const platform::JsonValue &row = rules::row(value);
    return ImpList{
        .codLista = rules::orDefault(row, u"COD_LISTA"),
        .descricao = rules::orDefault(row, u"DESCRICAO"),
        .chkAtivo = rules::orDefault(row, u"CHK_ATIVO"),
    };
}
