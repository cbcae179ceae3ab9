#pragma once
// The configuration the server keeps for the terminals: chiefly the range of comanda numbers.

#include "mapClass/record_rules.h"

struct PreConfig
{
    QString id;
    QString cartaoMesa;
    QString faixaInicial;
    QString faixaFinal;
    QString imprimirAposInserir;
    QString imprimirAuto;
    QString configJson;
    QString impressao;

    // Reads one server row; throws platform::TypeError when a key breaks its rule.
    static PreConfig fromJson(const platform::JsonValue &value);
    // The same row read straight from the parser (the big lists).
    static PreConfig fromJson(const platform::JsonRow &row);
};
