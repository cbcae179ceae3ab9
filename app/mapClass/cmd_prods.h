#pragma once
// One item of a comanda.

#include "mapClass/record_rules.h"

struct CmdProds
{
    QString codProd;
    QString descricao;
    QString flgUnidadeVenda;
    QString vlrPreco;
    QString autonum;
    QString vlrQtde;
    QString documento;
    QString numComanda;
    QString data;
    QString hora;
    QString vlrPrecoCmd;
    QString acrescimo;
    QString mesa;
    QString cre;
    QString obs;
    QString stsImpItens;
    QString vlrTotal;
    QString codVend;

    // Reads one server row; throws platform::TypeError when a key breaks its rule.
    static CmdProds fromJson(const platform::JsonValue &value);
    // The same row read straight from the parser (the big lists).
    static CmdProds fromJson(const platform::JsonRow &row);
};
