/*
 * Maps the store configuration row to and from JSON through one table of 55 key–member pairs. Both
 * fromJson overloads and toJson walk kFields, so an entry added there is read and written alike,
 * with no other code to change.
 */
#include "mapClass/configs.h"

#include "mapClass/nullable_fields.h"

namespace {

// Each entry pairs a server key, spelled as the server sends it, with the Configs member it fills.
// The entry order is the key order toJson writes. The count in the type must match the entries
// listed here when one is added or removed.
const std::array<NullableField<Configs>, 55> kFields{{
    {u"COD_CONF", &Configs::codConf},
    {u"COD_LOJA", &Configs::codLoja},
    {u"COD_BAL", &Configs::codBal},
    {u"DECIMAIS", &Configs::decimais},
    {u"MOSTRA_SALDO", &Configs::mostraSaldo},
    {u"OFFLINE", &Configs::offline},
    {u"FICHA", &Configs::ficha},
    {u"TICKETS", &Configs::tickets},
    {u"CHEQUE", &Configs::cheque},
    {u"CARTAO", &Configs::cartao},
    {u"VENDEDOR", &Configs::vendedor},
    {u"VALE", &Configs::vale},
    {u"CHK_TICKET", &Configs::chkTicket},
    {u"CALCULADORA", &Configs::calculadora},
    {u"EXCLUSAO", &Configs::exclusao},
    {u"EXC_ITEM", &Configs::excItem},
    {u"EXC_DELIV", &Configs::excDeliv},
    {u"EXC_IT_DLV", &Configs::excItDlv},
    {u"ID_CARTAO", &Configs::idCartao},
    {u"ID_TICKET", &Configs::idTicket},
    {u"DESCONTO_TOT", &Configs::descontoTot},
    {u"DESCONTO_ITEM", &Configs::descontoItem},
    {u"ACRESCIMO_TOT", &Configs::acrescimoTot},
    {u"ACRESCIMO_ITEM", &Configs::acrescimoItem},
    {u"SEM_F10", &Configs::semF10},
    {u"VALE_VALOR", &Configs::valeValor},
    {u"DESCONTO_PZO", &Configs::descontoPzo},
    {u"MENSAGEM_CXA", &Configs::mensagemCxa},
    {u"RECEBE_PRAZO", &Configs::recebePrazo},
    {u"LIMITE_QTDE", &Configs::limiteQtde},
    {u"SANGRIA", &Configs::sangria},
    {u"PERC_VALE", &Configs::percVale},
    {u"CXA_24", &Configs::cxa24},
    {u"CXA_24_DELIV", &Configs::cxa24Deliv},
    {u"PERC_PIS", &Configs::percPis},
    {u"PERC_COFINS", &Configs::percCofins},
    {u"CMD_MIN", &Configs::cmdMin},
    {u"CMD_MAX", &Configs::cmdMax},
    {u"CMD_MIN1", &Configs::cmdMin1},
    {u"CMD_MAX1", &Configs::cmdMax1},
    {u"MULTIPLA", &Configs::multipla},
    {u"SISTEMA", &Configs::sistema},
    {u"MD5_M", &Configs::md5M},
    {u"NFE_SERIE_B07", &Configs::nfeSerieB07},
    {u"NFE_MOD_B06", &Configs::nfeModB06},
    {u"NOTA_FIS", &Configs::notaFis},
    {u"NFE_ModFrete", &Configs::nfeModFrete},
    {u"NFE_LOTE", &Configs::nfeLote},
    {u"NFE_Versao_A02", &Configs::nfeVersaoA02},
    {u"CRT_C21", &Configs::crtC21},
    {u"PIS", &Configs::pis},
    {u"CONFIS", &Configs::confis},
    {u"PRODUTO_UPD", &Configs::produtoUpd},
    {u"CHK_NAO_DESMEMBRAR_KIT", &Configs::chkNaoDesmembrarKit},
    {u"COD_VERSAO_ESTRUTURA", &Configs::codVersaoEstrutura},
}};

} // namespace

// readNullableFields builds the Configs by visiting each kFields entry against the value.
Configs Configs::fromJson(const platform::JsonValue &value)
{
    return readNullableFields(value, kFields);
}

// The same table read from a parser row. Only the row type differs from the overload above.
Configs Configs::fromJson(const platform::JsonRow &row)
{
    return readNullableFields(row, kFields);
}

// Writes each member back under its key in kFields order, so reading this output gives back the
// same Configs.
nlohmann::ordered_json Configs::toJson() const
{
    return writeNullableFields(*this, kFields);
}
