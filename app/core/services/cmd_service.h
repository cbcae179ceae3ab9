#pragma once
// Changes a terminal makes to an existing comanda besides adding items: removing an item or the
// whole comanda, setting its service fee, moving it to another table.

#include <QCoroTask>
#include <QString>

class CmdService
{
public:
    CmdService() = default;
    Q_DISABLE_COPY_MOVE(CmdService)

    // Removes item `autonum`, or cancels the whole comanda when `documento` is not empty, in the
    // name of employee `codFunCanc`. Gives the message to show. A connection failure, or an
    // answer that is not a JSON object, reaches the caller.
    QCoro::Task<QString> removeProd(QString autonum, QString codFunCanc, QString documento);

    // Sets the comanda's service fee ("10" to apply it, "0" to remove it). An answer that is not
    // a JSON object, or a connection failure, reaches the caller.
    QCoro::Task<> addTaxa(QString documento, QString acrescimo);

    // Moves the comanda to table `mesa`. The answer is not read.
    QCoro::Task<> trocaMesa(QString documento, QString mesa);
};
