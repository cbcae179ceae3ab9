#pragma once
// The comanda receipt as text for the terminal's own receipt printers: 48 columns in one text for
// the USB printer, 32 columns as line descriptions for the M10's built-in printer. Pure: no state,
// no input or output. Columns count characters as a reader sees them (utils/receipt_text.h).
//
// Server texts are cleaned (receipt::printable) before they reach a layout. Amounts are whole
// cents and quantities whole thousandths (utils/decimal.h), printed with two decimals and a point;
// numbers are padded but never cut, a wider one widens its line.

#include "mapClass/cmd_prods.h"
#include "mapClass/record_rules.h"

#include <engine/value.h>

#include <QString>
#include <vector>

class ImpTextFormatter
{
public:
    ImpTextFormatter() = delete;

    // The 48-column receipt, every line ending with a line feed; "" for no items. `usaTaxaServico`
    // is the terminal's service-fee option (HostConfig::usaTaxaServico): with it the totals show
    // the subtotal and the fee.
    static QString formatComanda(const RecordList<CmdProds> &items, bool usaTaxaServico);
    // The 32-column receipt as maps with the keys "texto", "align", "estilo", "tamanho" in this
    // order; an empty list for no items.
    static engine::ValueList buildComandaLines(const RecordList<CmdProds> &items, bool usaTaxaServico);

    // Text layout pieces; `w` counts characters. _padLeft and _padRight cut a longer text to its
    // first w characters; _center puts (w - length) div 2 blanks in front and leaves a text of w
    // characters or more as it is.
    static QString _padLeft(const QString &s, int w);
    static QString _padRight(const QString &s, int w);
    static QString _center(const QString &s, int w);
    // Pads a number on the left up to w characters and never cuts it.
    static QString padNumber(const QString &s, int w);

    // The product code in five columns: the last five of "00000" + code.
    static QString codeColumn(const QString &codProd);

    // One printed entry: the items of one product code, in the order of the code's first
    // occurrence; texts of the first item, cleaned; sums of quantities and totals.
    struct Grupo
    {
        QString codProd;
        QString descricao;
        QString unidade;
        qint64 precoCents = 0;
        qint64 qtdeMilesimos = 0;
        qint64 totalCents = 0;
    };
    static std::vector<Grupo> agrupar(const RecordList<CmdProds> &items);

    // Subtotal (sum of the line totals) and service: 10 % of the subtotal, rounded halves away
    // from zero, when any item carries a fee above 0, else 0.
    struct Totais
    {
        qint64 subtotalCents = 0;
        qint64 servicoCents = 0;
        bool temTaxa = false;
    };
    static Totais totais(const RecordList<CmdProds> &items);
    // The item carries a service fee: its fee read as a number is above 0, however small (a fee
    // of a fraction of a cent is still a fee). The consumed-items screen lights its bell by the
    // same rule, so the toggle and the receipt never disagree.
    static bool temTaxa(const CmdProds &item);

    // A quantity in thousandths with two decimals, rounded halves away from zero.
    static QString quantidade(qint64 milesimos);
};
