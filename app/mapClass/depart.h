#pragma once
// A department.

#include "mapClass/record_rules.h"

struct Depart
{
    QString codDepart;
    QString descricao;

    // Reads one server row; throws platform::TypeError when a key breaks its rule.
    static Depart fromJson(const platform::JsonValue &value);
    // The same row read straight from the parser (the big lists).
    static Depart fromJson(const platform::JsonRow &row);
};
