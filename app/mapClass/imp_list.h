#pragma once
// A print list.

#include "mapClass/record_rules.h"

struct ImpList
{
    QString codLista;
    QString descricao;
    QString chkAtivo;

    // Reads one server row; throws platform::TypeError when a key breaks its rule.
    static ImpList fromJson(const platform::JsonValue &value);
    // The same row read straight from the parser (the big lists).
    static ImpList fromJson(const platform::JsonRow &row);
};
