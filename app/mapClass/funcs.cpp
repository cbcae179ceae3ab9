/*
 * Maps an employee row to and from JSON through one table of 34 key–member pairs. Both fromJson
 * overloads and toJson walk kFields, so a key added there is read and written alike, in table
 * order.
 */
#include "mapClass/funcs.h"

#include "mapClass/nullable_fields.h"

namespace {

// Entry order is the key order toJson writes. Keys need not match member names; the entry for
// ACESSOVESM fills acessoModulo. The count in the type must match the entries listed when one is
// added or removed.
const std::array<NullableField<Funcs>, 34> kFields{{
    {u"COD_FUNC", &Funcs::codFunc},
    {u"COD_LOJA", &Funcs::codLoja},
    {u"COD_CLI", &Funcs::codCli},
    {u"NOME", &Funcs::nome},
    {u"CODIGO_BARRAS", &Funcs::codigoBarras},
    {u"FLG_TIPO_PAGAMENTO", &Funcs::flgTipoPagamento},
    {u"CHK_ATIVO", &Funcs::chkAtivo},
    {u"DATA_NASCIMENTO", &Funcs::dataNascimento},
    {u"DATA_AFASTAMENTO", &Funcs::dataAfastamento},
    {u"VLR_SALARIO_CARTEIRA", &Funcs::vlrSalarioCarteira},
    {u"VLR_SALARIO_REAL", &Funcs::vlrSalarioReal},
    {u"PERC_COMISSAO", &Funcs::percComissao},
    {u"FOTO", &Funcs::foto},
    {u"SEXO", &Funcs::sexo},
    {u"COD_CIDADE", &Funcs::codCidade},
    {u"ID_SENHA", &Funcs::idSenha},
    {u"COD_LOJA_1", &Funcs::codLoja1},
    {u"CODIGO", &Funcs::codigo},
    {u"COD_AUTORIZACAO", &Funcs::codAutorizacao},
    {u"SENHA", &Funcs::senha},
    {u"FLG_ORIGEM", &Funcs::flgOrigem},
    {u"CHK_EXCLUIR_ITEM", &Funcs::chkExcluirItem},
    {u"CHK_EXCLUIR_NOTA", &Funcs::chkExcluirNota},
    {u"CHK_CAIXA", &Funcs::chkCaixa},
    {u"CHK_LIMITE_CLIENTE", &Funcs::chkLimiteCliente},
    {u"CHK_PRECO_PRODUTO", &Funcs::chkPrecoProduto},
    {u"CHK_EXCLUIR_REGISTROS", &Funcs::chkExcluirRegistros},
    {u"CHK_SANGRIAS", &Funcs::chkSangrias},
    {u"CHK_ROT_FISCAIS", &Funcs::chkRotFiscais},
    {u"CHK_DESCONTOS", &Funcs::chkDescontos},
    {u"CHK_FISCAL", &Funcs::chkFiscal},
    {u"CHK_VENDAS", &Funcs::chkVendas},
    {u"ACESSOVESM", &Funcs::acessoModulo},
    {u"CHK_RESTRICAO", &Funcs::chkRestricao},
}};

} // namespace

// Each member is filled from its kFields key by readNullableFields.
Funcs Funcs::fromJson(const platform::JsonValue &value)
{
    return readNullableFields(value, kFields);
}

// The same table read from a parser row.
Funcs Funcs::fromJson(const platform::JsonRow &row)
{
    return readNullableFields(row, kFields);
}

// Writes senha along with the rest, so this JSON must be kept off the console and screens like the
// field itself.
nlohmann::ordered_json Funcs::toJson() const
{
    return writeNullableFields(*this, kFields);
}
