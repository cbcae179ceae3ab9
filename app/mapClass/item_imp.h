#pragma once
// One print-routing row: which printer prints a department or subdepartment of a list.

#include "mapClass/record_rules.h"

struct ItemImp
{
    QString codLista;
    QString codDepart;
    QString codSubdepart;
    QString codImp;

    // Reads one server row; throws platform::TypeError when a key breaks its rule.
    static ItemImp fromJson(const platform::JsonValue &value);
    // The same row read straight from the parser (the big lists).
    static ItemImp fromJson(const platform::JsonRow &row);
};
