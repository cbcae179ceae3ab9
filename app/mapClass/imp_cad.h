#pragma once
// A printer registered on the server.

#include "mapClass/record_rules.h"

struct ImpCad
{
    QString codImp{};
    QString descricao{};
    QString portaImpressao{};
    QString colunas{};
    QString espRodape{};
    QString fonteNome{};
    QString fonteTamanho{};
    QString fonteEstilo{};

    // Reads one server row; throws platform::TypeError when a key breaks its rule.
    static ImpCad fromJson(const platform::JsonValue &value);
    // The same row read straight from the parser (the big lists).
    static ImpCad fromJson(const platform::JsonRow &row);
};
