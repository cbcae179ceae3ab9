/*
 * Lays out the comanda receipt twice from the same steps, as one 48-column text and as 32-column
 * line maps. Both first merge the items by product code with agrupar, which turns server texts
 * into cents and thousandths, then print one entry per group and finish with the totals from
 * totais. The padding helpers count columns with receipt::columns rather than the QString length.
 * The two layouts treat the fee differently: the text shows it only with the option, the line list
 * adds it to the total whenever an item carries one.
 */
#include "utils/imp_text_formatter.h"

#include "utils/decimal.h"
#include "utils/receipt_text.h"

#include <QHash>

using engine::Value;
using engine::ValueList;
using engine::ValueMap;
using receipt::columns;
using receipt::firstColumns;

namespace {

// Products sold by the unit: the wide receipt leaves their price blank and the narrow one shows
// only their total.
const QString kUnidade = QStringLiteral("UN");

QString blanks(int n)
{
    return n > 0 ? QString(n, QLatin1Char(' ')) : QString();
}

QString money(qint64 cents)
{
    return decimal::formatCents(cents);
}

// One line for the built-in printer, left aligned in plain style; buildComandaLines gives size 2
// to the title, 1 to separators and subtotals, 0 to the rest.
ValueMap line(const QString &texto, int tamanho)
{
    ValueMap map;
    map.insert(QStringLiteral("texto"), texto);
    map.insert(QStringLiteral("align"), 0);
    map.insert(QStringLiteral("estilo"), 0);
    map.insert(QStringLiteral("tamanho"), tamanho);
    return map;
}

} // namespace

QString ImpTextFormatter::_padLeft(const QString &s, int w)
{
    const int length = columns(s);
    // A text wider than w is cut; otherwise blanks go in front so it ends at column w.
    return length > w ? firstColumns(s, w) : blanks(w - length) + s;
}

QString ImpTextFormatter::_padRight(const QString &s, int w)
{
    const int length = columns(s);
    return length > w ? firstColumns(s, w) : s + blanks(w - length);
}

QString ImpTextFormatter::_center(const QString &s, int w)
{
    const int length = columns(s);
    // Only blanks in front, nothing after: a 21-column title in 48 gets (48 - 21) / 2 = 13 blanks.
    return length >= w ? s : blanks((w - length) / 2) + s;
}

QString ImpTextFormatter::padNumber(const QString &s, int w)
{
    // blanks gives nothing for a negative count, so a number wider than w comes back whole.
    return blanks(w - columns(s)) + s;
}

QString ImpTextFormatter::codeColumn(const QString &codProd)
{
    // Pads short codes with zeros and keeps the last five columns of long ones: "42" gives
    // "00042", "1234567" gives "34567".
    return receipt::lastColumns(QStringLiteral("00000") + receipt::printable(codProd), 5);
}

QString ImpTextFormatter::quantidade(qint64 milesimos)
{
    // Thousandths become hundredths first, so 1005 (1.005) prints as 1.01.
    return decimal::formatUnits(decimal::divideRounded(milesimos, 10), 2);
}

std::vector<ImpTextFormatter::Grupo> ImpTextFormatter::agrupar(const RecordList<CmdProds> &items)
{
    std::vector<Grupo> grupos;
    QHash<QString, size_t> byCode;
    for (const auto &item : items) {
        // byCode maps a raw code to its group's index, so groups keep the order of first
        // appearance.
        const auto found = byCode.constFind(item->codProd);
        if (found == byCode.cend()) {
            byCode.insert(item->codProd, grupos.size());
            grupos.push_back(Grupo{
                .codProd = receipt::printable(item->codProd),
                .descricao = receipt::printable(item->descricao),
                .unidade = receipt::printable(item->flgUnidadeVenda),
                .precoCents = decimal::cents(item->vlrPreco),
            });
        }
        // A new group is the one just pushed; stored indices stay valid because the vector only
        // grows at its end.
        Grupo &grupo = grupos[found == byCode.cend() ? grupos.size() - 1 : *found];
        // Each item adds its quantity and total; a text that is not a number adds 0.
        grupo.qtdeMilesimos += decimal::thousandths(item->vlrQtde);
        grupo.totalCents += decimal::cents(item->vlrTotal);
    }
    return grupos;
}

bool ImpTextFormatter::temTaxa(const CmdProds &item)
{
    // The number itself, not its rounding: a fee line of 0.000004 is a fee line.
    return decimal::sign(item.acrescimo).value_or(0) > 0;
}

ImpTextFormatter::Totais ImpTextFormatter::totais(const RecordList<CmdProds> &items)
{
    Totais out;
    for (const auto &item : items) {
        out.subtotalCents += decimal::cents(item->vlrTotal);
        // One item with a fee is enough to charge the fee on the whole subtotal.
        out.temTaxa = out.temTaxa || temTaxa(*item);
    }
    out.servicoCents = out.temTaxa ? decimal::divideRounded(out.subtotalCents, 10) : 0;
    return out;
}

QString ImpTextFormatter::formatComanda(const RecordList<CmdProds> &items, bool usaTaxaServico)
{
    if (items.empty())
        return {};
    const QString sep = QString(48, QLatin1Char('='));
    const CmdProds &first = *items.front();
    QStringList lines;
    // The heading uses the item line's widths: code and description 18, quantity 6, unit 3, price
    // 8, total 8, single blanks between, 47 columns.
    lines << _center(QStringLiteral("COMANDA: ") + receipt::printable(first.numComanda), 48)
          << _center(QStringLiteral("Data: ") + receipt::printable(first.data), 48)
          << sep
          << _center(QStringLiteral("NAO E DOCUMENTO FISCAL"), 48)
          << sep
          << _padRight(QStringLiteral("Produto"), 18) + QLatin1Char(' ') + _padLeft(QStringLiteral("Qtde"), 6)
                 + QLatin1Char(' ') + _padLeft(QStringLiteral("Un"), 3) + QLatin1Char(' ')
                 + _padLeft(QStringLiteral("P.Unt"), 8) + QLatin1Char(' ') + _padLeft(QStringLiteral("Total"), 8)
          << QString(48, QLatin1Char('-'));
    for (const Grupo &grupo : agrupar(items)) {
        // A unit product keeps the price's 8 blank columns, so its total stays aligned.
        const QString preco = grupo.unidade == kUnidade ? blanks(8) : padNumber(money(grupo.precoCents), 8);
        lines << codeColumn(grupo.codProd) + QLatin1Char('-') + _padRight(grupo.descricao, 12) + QLatin1Char(' ')
                     + padNumber(quantidade(grupo.qtdeMilesimos), 6) + QLatin1Char(' ') + _padLeft(grupo.unidade, 3)
                     + QLatin1Char(' ') + preco + QLatin1Char(' ') + padNumber(money(grupo.totalCents), 8);
    }
    lines << sep;
    const Totais t = totais(items);
    // Each total line: the label in 14 columns, " R$", then the amount right-aligned in 10, 27
    // columns in all.
    const auto total = [](const char *label, qint64 cents) {
        return _padRight(QString::fromLatin1(label), 14) + QStringLiteral(" R$") + padNumber(money(cents), 10);
    };
    if (usaTaxaServico) {
        lines << total("SUBTOTAL:", t.subtotalCents) << total("TX. SERVICO:", t.servicoCents)
              << total("TOTAL:", t.subtotalCents + t.servicoCents);
    } else {
        // Without the option the fee stays off this receipt even when items carry one.
        lines << total("TOTAL:", t.subtotalCents);
    }
    for (int i = 0; i < 5; ++i)
        lines << QString();
    lines << sep;
    // join puts no line feed after the last line, so one is added to end every line with a line
    // feed.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

ValueList ImpTextFormatter::buildComandaLines(const RecordList<CmdProds> &items, bool usaTaxaServico)
{
    ValueList out;
    if (items.empty())
        return out;
    const QString sep = QString(32, QLatin1Char('='));
    const CmdProds &first = *items.front();
    out << line(_center(QStringLiteral("COMANDA: ") + receipt::printable(first.numComanda), 32), 2)
        << line(_center(QStringLiteral("Data: ") + receipt::printable(first.data), 32), 0)
        << line(sep, 1)
        << line(_center(QStringLiteral("NAO E DOCUMENTO FISCAL"), 32), 0)
        << line(sep, 1)
        << line(_center(QStringLiteral("Produtos  Qtde  Unit  Total"), 32), 0);
    for (const Grupo &grupo : agrupar(items)) {
        // Descriptions are cut to 14 columns; with the code and dash the line is 20 columns.
        const QString descricao = columns(grupo.descricao) > 14 ? firstColumns(grupo.descricao, 14) : grupo.descricao;
        QString valores = quantidade(grupo.qtdeMilesimos) + QLatin1Char(' ') + grupo.unidade;
        // Unit products show quantity, unit and total; others also show the unit price, as in
        // "1.50 KG x R$10.00 = R$15.00".
        if (grupo.unidade == kUnidade)
            valores += QStringLiteral(" R$") + money(grupo.totalCents);
        else
            valores += QStringLiteral(" x R$") + money(grupo.precoCents) + QStringLiteral(" = R$") + money(grupo.totalCents);
        // Each group takes three lines: code and description, the values, and a blank spacer.
        out << line(codeColumn(grupo.codProd) + QLatin1Char('-') + descricao, 0) << line(valores, 0) << line(QString(), 0);
    }
    out << line(sep, 1);
    const Totais t = totais(items);
    if (usaTaxaServico) {
        // padNumber right-aligns these lines in 32 columns and never cuts a longer one.
        out << line(padNumber(QStringLiteral("SUBTOTAL: R$") + money(t.subtotalCents), 32), 1)
            << line(padNumber(QStringLiteral("TX. SERVICO: R$") + money(t.servicoCents), 32), 1);
    }
    // Here the fee is in the total whenever an item carries one, option or not.
    out << line(padNumber(QStringLiteral("TOTAL: R$") + money(t.subtotalCents + t.servicoCents), 32), 0)
        << line(sep, 1) << line(sep, 1);
    return out;
}
