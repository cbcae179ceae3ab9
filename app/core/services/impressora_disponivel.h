#pragma once
// A receipt printer the device services report as present. Only its type is kept: the name of a
// printer kind ("internaD2", "internaM10", "externaUSB") or anything else the services send.

#include <engine/value.h>

#include <QString>

struct ImpressoraDisponivel
{
    QString type;

    // From one map of the listing: a missing or null "type" gives "", a text stays as it is and
    // any other value gives its text form (which names no kind).
    static ImpressoraDisponivel fromMap(const engine::ValueMap &map);
};
