/*
 * Reads one comanda item from a JSON value or a parser row. Both entry points call readCmdProds,
 * so the eighteen keys are listed once and read identically.
 */
#include "mapClass/cmd_prods.h"

namespace {

// Row is either input type. rules::row is applied first so the same orDefault calls serve both.
template<typename Row>
CmdProds readCmdProds(const Row &value)
{
    const auto &row = rules::row(value);
    // Every key goes through orDefault, none through required, so a row lacking a key still yields
    // a CmdProds.
    return CmdProds{
        .codProd = rules::orDefault(row, u"COD_PROD"),
        .descricao = rules::orDefault(row, u"DESCRICAO"),
        .flgUnidadeVenda = rules::orDefault(row, u"FLG_UNIDADE_VENDA"),
        .vlrPreco = rules::orDefault(row, u"VLR_PRECO"),
        .autonum = rules::orDefault(row, u"AUTONUM"),
        .vlrQtde = rules::orDefault(row, u"VLR_QTDE"),
        .documento = rules::orDefault(row, u"DOCUMENTO"),
        .numComanda = rules::orDefault(row, u"NUM_COMANDA"),
        .data = rules::orDefault(row, u"DATA"),
        .hora = rules::orDefault(row, u"HORA"),
        .vlrPrecoCmd = rules::orDefault(row, u"VLR_PRECO_CMD"),
        .acrescimo = rules::orDefault(row, u"ACRESCIMO"),
        .mesa = rules::orDefault(row, u"MESA"),
        .cre = rules::orDefault(row, u"CRE"),
        .obs = rules::orDefault(row, u"OBS"),
        .stsImpItens = rules::orDefault(row, u"STS_IMP_ITENS"),
        .vlrTotal = rules::orDefault(row, u"VLR_TOTAL"),
        .codVend = rules::orDefault(row, u"COD_VEND"),
    };
}

} // namespace

// Both overloads only pick the Row type of the shared template.
CmdProds CmdProds::fromJson(const platform::JsonValue &value)
{
    return readCmdProds(value);
}

CmdProds CmdProds::fromJson(const platform::JsonRow &row)
{
    return readCmdProds(row);
}
