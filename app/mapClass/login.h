#pragma once
// The answer row of the employee login. A missing permission flag reads as "F".

#include "mapClass/record_rules.h"

struct Login
{
    QString codFunc;
    QString nome;
    QString idSenha;
    QString codLoja;
    QString codigo;
    QString codAutorizacao;
    QString senha;
    QString flgOrigem;
    QString chkExcluirItem;
    QString chkExcluirNota;
    QString chkCaixa;
    QString chkLimiteCliente;
    QString chkPrecoProduto;
    QString chkExcluirRegistros;
    QString chkSangrias;
    QString chkRotFiscais;
    QString chkDescontos;
    QString chkFiscal;
    QString chkVendas;
    QString acessoModulo;
    QString chkRestricao;

    // Reads one server row; throws platform::TypeError when a key breaks its rule.
    static Login fromJson(const platform::JsonValue &value);
    // The same row read straight from the parser (the big lists).
    static Login fromJson(const platform::JsonRow &row);
};
