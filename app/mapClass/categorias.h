#pragma once
// A product category, as the category tabs show it.

#include "mapClass/record_rules.h"

struct Categorias
{
    QString codCategoria;
    QString descricao;
    QString ordem;
    QString chkAtivo;
    // Base64 text of the picture. Kept as it comes: null when the server has none; a value of
    // another JSON kind is kept as its text rather than failing the whole category list.
    NullableText imagemBase64;

    static Categorias fromJson(const platform::JsonValue &value);
    // The same row read straight from the parser (the big lists).
    static Categorias fromJson(const platform::JsonRow &row);
};
