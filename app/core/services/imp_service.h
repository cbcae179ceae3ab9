#pragma once
// Kitchen orders: the store server prints what a comanda holds for this terminal's print list;
// the terminal only asks for it and turns the server's answer into a text for the attendant.

#include <QCoroTask>
#include <QString>

class ImpService
{
public:
    ImpService() = default;
    Q_DISABLE_COPY_MOVE(ImpService)

    // Asks for the kitchen print of comanda `numComanda` (text; not a number counts as 0, and
    // below 1 nothing is sent). Gives "Impressão enviada!", "Nenhum produto encontrado para
    // impressão!" or "Falha ao enviar a impressão, favor tentar novamente!". A request that fails
    // outright reaches the caller.
    QCoro::Task<QString> impFinalizar(QString numComanda);
};
