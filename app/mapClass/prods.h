#pragma once
// A product. The server sends its keys in lower case.

#include "mapClass/record_rules.h"

struct Prods
{
    QString codProd;
    QString descricao;
    QString flgUnidadeVenda;
    QString vlrPrecoReal;
    QString codigoBarras;
    QString codCategoria;
    QString codDepart;
    QString codSubdepart;
    QString catDescricao;

    // Reads one server row; throws platform::TypeError when a key breaks its rule.
    static Prods fromJson(const platform::JsonValue &value);
    // The same row read straight from the parser (the big lists).
    static Prods fromJson(const platform::JsonRow &row);
};
