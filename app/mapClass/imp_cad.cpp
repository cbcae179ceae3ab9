/*
 * Reads a registered printer from one server row, the same way whether the row is a JsonValue tree
 * or a parser JsonRow.
 */
#include "mapClass/imp_cad.h"

namespace {

template<typename Row>
ImpCad readImpCad(const Row &value)
{
    const auto &row = rules::row(value);
    // Each key that is missing or null reads as an empty text; a number or any other non-string
    // throws TypeError.
    return ImpCad{
        .codImp = rules::orDefault(row, u"COD_IMP"),
        .descricao = rules::orDefault(row, u"DESCRICAO"),
        .portaImpressao = rules::orDefault(row, u"PORTA_IMPRESSAO"),
        .colunas = rules::orDefault(row, u"COLUNAS"),
        .espRodape = rules::orDefault(row, u"ESP_RODAPE"),
        .fonteNome = rules::orDefault(row, u"FONTE_NOME"),
        .fonteTamanho = rules::orDefault(row, u"FONTE_TAMANHO"),
        .fonteEstilo = rules::orDefault(row, u"FONTE_ESTILO"),
    };
}

} // namespace

ImpCad ImpCad::fromJson(const platform::JsonValue &value)
{
    return readImpCad(value);
}

ImpCad ImpCad::fromJson(const platform::JsonRow &row)
{
    return readImpCad(row);
}
