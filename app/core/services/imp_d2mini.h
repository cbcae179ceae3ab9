#pragma once
// The comanda receipt on the Sunmi D2 mini's built-in printer, through the platform's Sunmi
// printer service: 32 columns, each step awaited before the next, each product entry printed
// before the next one starts.

#include "mapClass/cmd_prods.h"
#include "mapClass/record_rules.h"

#include <QCoroTask>

class ImpD2mini
{
public:
    ImpD2mini() = delete;

    // Prints `items` (a copy the caller took: the receipt does not follow later changes). A
    // failure of the printer service ends the receipt there and reaches the caller; callers start
    // it without waiting, so it reaches their zone's log.
    static QCoro::Task<> impConf(RecordList<CmdProds> items);

    // The first line of a product entry: code, "-" and the description in exactly 14
    // characters, padded with up to eight blank Braille characters (U+2800), then blanks.
    static QString linhaProduto(const QString &codProd, const QString &descricao);
};
