#pragma once
// A subdepartment. The server sends its keys in lower case.

#include "mapClass/record_rules.h"

struct SubDepart
{
    QString codDepart;
    QString codSubdepart;
    QString dscSubdepart;
    QString idSubdepartamento;

    // Reads one server row; throws platform::TypeError when a key breaks its rule.
    static SubDepart fromJson(const platform::JsonValue &value);
    // The same row read straight from the parser (the big lists).
    static SubDepart fromJson(const platform::JsonRow &row);
};
