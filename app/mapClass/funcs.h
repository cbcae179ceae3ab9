#pragma once
// An employee as the server lists it. senha is the password as the server holds it: it is
// compared locally and must never reach the console or a screen.

#include "mapClass/record_rules.h"

#include <nlohmann/json.hpp>

struct Funcs
{
    NullableText codFunc;
    NullableText codLoja;
    NullableText codCli;
    NullableText nome;
    NullableText codigoBarras;
    NullableText flgTipoPagamento;
    NullableText chkAtivo;
    NullableText dataNascimento;
    NullableText dataAfastamento;
    NullableText vlrSalarioCarteira;
    NullableText vlrSalarioReal;
    NullableText percComissao;
    NullableText foto;
    NullableText sexo;
    NullableText codCidade;
    NullableText idSenha;
    NullableText codLoja1;
    NullableText codigo;
    NullableText codAutorizacao;
    NullableText senha;
    NullableText flgOrigem;
    NullableText chkExcluirItem;
    NullableText chkExcluirNota;
    NullableText chkCaixa;
    NullableText chkLimiteCliente;
    NullableText chkPrecoProduto;
    NullableText chkExcluirRegistros;
    NullableText chkSangrias;
    NullableText chkRotFiscais;
    NullableText chkDescontos;
    NullableText chkFiscal;
    NullableText chkVendas;
    NullableText acessoModulo;
    NullableText chkRestricao;

    static Funcs fromJson(const platform::JsonValue &value);
    // The same row read straight from the parser (the big lists).
    static Funcs fromJson(const platform::JsonRow &row);
    // The same keys in the same order, null kept as null.
    nlohmann::ordered_json toJson() const;
};
