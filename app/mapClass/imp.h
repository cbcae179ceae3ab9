#pragma once
// A printer that the server's Windows reports: its name alone.

#include "mapClass/record_rules.h"

struct Imp
{
    QString nome;

    // Reads one server row; "" when "nome" is missing or null, a TypeError when it is no text.
    static Imp fromJson(const platform::JsonValue &value);
    static Imp fromJson(const platform::JsonRow &row);
};
