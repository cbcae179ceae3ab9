#pragma once
// The open comandas of this terminal's number range, and the items of one comanda.

#include "core/store_list.h"
#include "mapClass/cmd_prods.h"
#include "mapClass/comanda.h"

#include <QCoroTask>

class CmdRepository
{
public:
    CmdRepository() = default;
    Q_DISABLE_COPY_MOVE(CmdRepository)

    // Replaced in one go once every row has been read; a failed load leaves it as it was.
    static inline StoreList<Comanda> comandasList;

    // The open comandas numbered ConfigService::faixaInicial to faixaFinal; gives the snapshot of
    // comandasList. Waits at most 15 s. Failures reach the caller.
    QCoro::Task<RecordSnapshot<Comanda>> retornaJson();

    // The items of comanda `numComanda`, in the server's order. Waits at most 15 s.
    QCoro::Task<RecordList<CmdProds>> retornaJsonp(qint64 numComanda);
};
