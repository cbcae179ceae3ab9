#pragma once
// An open comanda as the server lists it. Most keys are taken in any JSON form: the server sends
// document ids and counts sometimes as numbers, sometimes as text, and a missing one reads "null".

#include "mapClass/record_rules.h"

struct Comanda
{
    QString documento;
    QString numComanda;
    QString data;
    QString hora;
    QString qtdeItens;
    // The first of VLR_TOTAL, vlr_preco_total and Total that holds a value; "0" when none does.
    QString vlrTotal;
    // "0" when the comanda has no table.
    QString mesa;
    QString contato;

    static Comanda fromJson(const platform::JsonValue &value);
    // The same row read straight from the parser (the big lists).
    static Comanda fromJson(const platform::JsonRow &row);
};
