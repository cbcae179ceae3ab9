#pragma once
// The store's configuration row. Only codBal is used by the terminal (the layout of scale-label
// barcodes); every other field is kept as received. A Configs made empty has every field null.

#include "mapClass/record_rules.h"

#include <nlohmann/json.hpp>

struct Configs
{
    NullableText codConf;
    NullableText codLoja;
    NullableText codBal;
    NullableText decimais;
    NullableText mostraSaldo;
    NullableText offline;
    NullableText ficha;
    NullableText tickets;
    NullableText cheque;
    NullableText cartao;
    NullableText vendedor;
    NullableText vale;
    NullableText chkTicket;
    NullableText calculadora;
    NullableText exclusao;
    NullableText excItem;
    NullableText excDeliv;
    NullableText excItDlv;
    NullableText idCartao;
    NullableText idTicket;
    NullableText descontoTot;
    NullableText descontoItem;
    NullableText acrescimoTot;
    NullableText acrescimoItem;
    NullableText semF10;
    NullableText valeValor;
    NullableText descontoPzo;
    NullableText mensagemCxa;
    NullableText recebePrazo;
    NullableText limiteQtde;
    NullableText sangria;
    NullableText percVale;
    NullableText cxa24;
    NullableText cxa24Deliv;
    NullableText percPis;
    NullableText percCofins;
    NullableText cmdMin;
    NullableText cmdMax;
    NullableText cmdMin1;
    NullableText cmdMax1;
    NullableText multipla;
    NullableText sistema;
    NullableText md5M;
    NullableText nfeSerieB07;
    NullableText nfeModB06;
    NullableText notaFis;
    NullableText nfeModFrete;
    NullableText nfeLote;
    NullableText nfeVersaoA02;
    NullableText crtC21;
    NullableText pis;
    NullableText confis;
    NullableText produtoUpd;
    NullableText chkNaoDesmembrarKit;
    NullableText codVersaoEstrutura;

    static Configs fromJson(const platform::JsonValue &value);
    // The same row read straight from the parser (the big lists).
    static Configs fromJson(const platform::JsonRow &row);
    // The same keys in the same order, null kept as null.
    nlohmann::ordered_json toJson() const;
};
