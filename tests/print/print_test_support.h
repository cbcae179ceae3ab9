/*
 * Builds the comanda rows that the printing tests feed to the printer code. Item holds one
 * product's fields as strings, in the form the server sends them, and comanda() turns a list of
 * Items into a RecordList of shared CmdProds. Rows get autonum counting up from 1 in list order,
 * and all share the same documento, date and comanda number.
 */
#pragma once
// Items of a comanda as the server sends them, for the printing tests.

#include "mapClass/cmd_prods.h"
#include "mapClass/record_rules.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <memory>

namespace printtest {

struct Item
{
    QString cod;
    QString descricao;
    QString unidade;
    QString preco;
    QString qtde;
    QString total;
    // Empty by default, so rows may leave it out.
    QString acrescimo = {};
};

inline RecordList<CmdProds> comanda(const QList<Item> &items, const QString &numero = QStringLiteral("12"))
{
    RecordList<CmdProds> out;
    int autonum = 1;
    for (const Item &item : items) {
        CmdProds row;
        row.codProd = item.cod;
        row.descricao = item.descricao;
        row.flgUnidadeVenda = item.unidade;
        row.vlrPreco = item.preco;
        row.vlrQtde = item.qtde;
        row.vlrTotal = item.total;
        row.acrescimo = item.acrescimo;
        row.autonum = QString::number(autonum++);
        row.documento = QStringLiteral("5001");
        row.numComanda = numero;
        row.data = QStringLiteral("15/12/2025");
        out.push_back(std::make_shared<const CmdProds>(row));
    }
    return out;
}

} // namespace printtest

// Declared as metatypes so they can serve as columns in QTest data tables.
Q_DECLARE_METATYPE(printtest::Item)
Q_DECLARE_METATYPE(QList<printtest::Item>)
