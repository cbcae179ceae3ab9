#pragma once
// A product. The server sends its keys in lower case. A store holds tens of thousands of them, so
// its texts are kept as the reply's bytes and made into QStrings when read (see TextField).

#include "mapClass/record_rules.h"
#include "mapClass/text_field.h"

struct Prods
{
    TextField codProd;
    TextField descricao;
    TextField flgUnidadeVenda;
    TextField vlrPrecoReal;
    TextField codigoBarras;
    TextField codCategoria;
    TextField codDepart;
    TextField codSubdepart;
    TextField catDescricao;

    // Reads one server row; throws platform::TypeError when a key breaks its rule.
    static Prods fromJson(const platform::JsonValue &value);
    // The same row read straight from the parser (the products list), its texts kept in `store`.
    static Prods fromJson(const platform::JsonRow &row, TextStore &store);
    // Whether fromJson reads the member with this key (the others are never looked at).
    static bool readsKey(std::string_view key);
};
