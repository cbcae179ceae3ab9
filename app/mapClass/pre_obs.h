#pragma once
// A pre-registered observation of a department.

#include "mapClass/record_rules.h"

struct Pre_obs
{
    QString codObs;
    QString observacao;
    QString idDepartamento;
    NullableText chkAtivo;

    // Reads one server row; throws platform::TypeError when a key breaks its rule.
    static Pre_obs fromJson(const platform::JsonValue &value);
    // The same row read straight from the parser (the big lists).
    static Pre_obs fromJson(const platform::JsonRow &row);
};
