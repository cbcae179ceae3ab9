#pragma once
// The customer screen, as the order screens drive it: the open comanda's items and total, or the
// video while no comanda is served. Widget-free; the payload is built by a pure function.
//
// Calls reach the host only in Bizerba mode; their failures are ignored (a console line
// "[SecondScreen] <method>: <error>"). Only the item load of showConsumidosForCurrentCmd, made in
// any mode, can fail the caller.
//
// A slow load must not put another comanda's items under the current number: items are sent only
// for the comanda open now (LocalCmd.numComanda).

#include "mapClass/cmd_prods.h"
#include "mapClass/record_rules.h"

#include <engine/value.h>

#include <QCoroTask>

class SecondScreenService
{
public:
    SecondScreenService() = delete;

    // The items of the open comanda; with no comanda open, the video instead. Nothing is sent
    // when an item belongs to another comanda than the open one.
    static QCoro::Task<> showConsumidos(RecordList<CmdProds> items);
    // Puts the customer screen back on its video (no comanda being shown).
    static QCoro::Task<> showVideo();
    // Loads the open comanda's items from the server and shows them; the video when none is open.
    static QCoro::Task<> showConsumidosForCurrentCmd();

    // The customer payload: "comanda", "mesa", "total" (VLR_TOTAL plus ACRESCIMO of every item,
    // two decimals, comma), "items" newest first, each "descricao", "qtd", "total".
    static engine::ValueMap payload(qint64 comanda, int mesa, const RecordList<CmdProds> &items);
};
