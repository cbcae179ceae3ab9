#pragma once
// A department with its print-routing counts for one list and printer.

#include "mapClass/record_rules.h"

struct DpListImp
{
    QString codDepart;
    QString descricao;
    QString countSubdepart;
    QString countSubdepartImpressao;
    QString countDepartImpressao;

    // Reads one server row; throws platform::TypeError when a key breaks its rule.
    static DpListImp fromJson(const platform::JsonValue &value);
    // The same row read straight from the parser (the big lists).
    static DpListImp fromJson(const platform::JsonRow &row);
};
