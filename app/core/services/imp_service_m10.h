#pragma once
// Receipts on the printers the device services offer: the M10's built-in printer and a USB
// receipt printer, and the listing of what is present.

#include "core/services/impressora_disponivel.h"

#include <engine/value.h>

#include <QCoroTask>
#include <QList>
#include <QString>

class ImpServiceM10
{
public:
    ImpServiceM10() = delete;

    // The printers present, with a non-empty type. An error answer of the device services gives a
    // console line and an empty list; a platform without them fails with NotImplementedError.
    static QCoro::Task<QList<ImpressoraDisponivel>> listarImpressorasDisponiveis();

    // Prints a ready 48-column text on the USB printer. An error answer gives a console line and
    // throws platform::ChannelError carrying the native message, or "Erro na impressao externa."
    // when there is none; other failures reach the caller unchanged.
    static QCoro::Task<> imprimirViaUSBVID(QString texto);
    // Prints the 32-column line maps on the M10's built-in printer; errors as above, with
    // "Erro na impressao interna.".
    static QCoro::Task<> imprimirComandaViaInterna(engine::ValueList linhas);
};
