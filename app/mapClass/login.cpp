/*
 * Reads the employee login answer, filling each missing or null key with a fixed fallback so that
 * a short reply still gives a full record.
 */
#include "mapClass/login.h"

namespace {

template<typename Row>
Login readLogin(const Row &value)
{
    const auto &row = rules::row(value);
    // Fallbacks are "0" for cod_func and ID_SENHA, "1" for COD_LOJA, "-1" for CODIGO and "11" for
    // COD_AUTORIZACAO, and empty for nome, SENHA and FLG_ORIGEM. For example, {"CODIGO": null}
    // gives codigo "-1", while {"CODIGO": 5} throws TypeError because a number is not a string.
    return Login{
        .codFunc = rules::orDefault(row, u"cod_func", QStringLiteral("0")),
        .nome = rules::orDefault(row, u"nome"),
        .idSenha = rules::orDefault(row, u"ID_SENHA", QStringLiteral("0")),
        .codLoja = rules::orDefault(row, u"COD_LOJA", QStringLiteral("1")),
        .codigo = rules::orDefault(row, u"CODIGO", QStringLiteral("-1")),
        .codAutorizacao = rules::orDefault(row, u"COD_AUTORIZACAO", QStringLiteral("11")),
        .senha = rules::orDefault(row, u"SENHA"),
        .flgOrigem = rules::orDefault(row, u"FLG_ORIGEM"),
        .chkExcluirItem = rules::orDefault(row, u"CHK_EXCLUIR_ITEM", QStringLiteral("F")),
        .chkExcluirNota = rules::orDefault(row, u"CHK_EXCLUIR_NOTA", QStringLiteral("F")),
        .chkCaixa = rules::orDefault(row, u"CHK_CAIXA", QStringLiteral("F")),
        .chkLimiteCliente = rules::orDefault(row, u"CHK_LIMITE_CLIENTE", QStringLiteral("F")),
        .chkPrecoProduto = rules::orDefault(row, u"CHK_PRECO_PRODUTO", QStringLiteral("F")),
        .chkExcluirRegistros = rules::orDefault(row, u"CHK_EXCLUIR_REGISTROS", QStringLiteral("F")),
        .chkSangrias = rules::orDefault(row, u"CHK_SANGRIAS", QStringLiteral("F")),
        .chkRotFiscais = rules::orDefault(row, u"CHK_ROT_FISCAIS", QStringLiteral("F")),
        .chkDescontos = rules::orDefault(row, u"CHK_DESCONTOS", QStringLiteral("F")),
        .chkFiscal = rules::orDefault(row, u"CHK_FISCAL", QStringLiteral("F")),
        .chkVendas = rules::orDefault(row, u"CHK_VENDAS", QStringLiteral("F")),
        .acessoModulo = rules::orDefault(row, u"ACESSOVESM", QStringLiteral("F")),
        .chkRestricao = rules::orDefault(row, u"CHK_RESTRICAO", QStringLiteral("F")),
    };
}

} // namespace

// Both overloads share readLogin, so the same keys and fallbacks apply whether the row came from a
// tree or from the parser.
Login Login::fromJson(const platform::JsonValue &value)
{
    return readLogin(value);
}

Login Login::fromJson(const platform::JsonRow &row)
{
    return readLogin(row);
}
