#pragma once
// The store simulator's seed for the comanda screen tests: the demo store plus comandas of a
// test's own, written to a temporary folder. DEMO_SEED names the demo store's file.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

namespace cmd_seed {

// An item row as the server lists it in a comanda.
inline QJsonObject item(const QString &documento, const QString &numero, const QString &cod, const QString &descricao,
                        const QString &un, const QString &preco, const QString &qtde, const QString &total,
                        const QString &acrescimo, int autonum)
{
    return QJsonObject{{"COD_PROD", cod},        {"DESCRICAO", descricao}, {"FLG_UNIDADE_VENDA", un},
                       {"VLR_PRECO", preco},     {"AUTONUM", QString::number(autonum)},
                       {"VLR_QTDE", qtde},       {"DOCUMENTO", documento}, {"NUM_COMANDA", numero},
                       {"DATA", "15/12/2025"},   {"HORA", "12:00:00"},    {"VLR_PRECO_CMD", preco},
                       {"ACRESCIMO", acrescimo}, {"MESA", "0"},           {"CRE", "F"},
                       {"OBS", ""},              {"STS_IMP_ITENS", "S"},  {"VLR_TOTAL", total},
                       {"COD_VEND", "3"}};
}

inline QJsonObject comanda(const QString &documento, const QString &numero, const QJsonArray &itens)
{
    return QJsonObject{{"DOCUMENTO", documento}, {"NUM_COMANDA", numero}, {"DATA", "15/12/2025"},
                       {"HORA", "12:00:00"},     {"MESA", "0"},           {"CONTATO", ""},
                       {"itens", itens}};
}

// The demo store with `extra` added to its comandas, as seed.json in `dir`; its path, or an
// empty text when it cannot be written.
inline QString write(const QTemporaryDir &dir, const QJsonArray &extra)
{
    QFile demo(QStringLiteral(DEMO_SEED));
    if (!demo.open(QIODevice::ReadOnly))
        return {};
    QJsonObject seed = QJsonDocument::fromJson(demo.readAll()).object();
    QJsonArray comandas = seed.value("comandas").toArray();
    for (const auto &row : extra)
        comandas.append(row);
    seed.insert("comandas", comandas);
    const QString path = dir.filePath(QStringLiteral("seed.json"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(QJsonDocument(seed).toJson());
    return path;
}

// The folder the seed is written to, for the whole run.
inline QTemporaryDir &dir()
{
    static QTemporaryDir folder;
    return folder;
}

// The removal tests' store: the demo store (employee 1 may authorise removals, password 4321,
// badge 0001; employee 2 may not, 1111, 0002) and two comandas of units at 5.00: 60 with three
// items (line ids 9001 to 9003), 61 with one (9011).
inline QString writeRemovalSeed()
{
    const auto unit = [](const QString &documento, const QString &numero, const QString &descricao, int autonum) {
        return item(documento, numero, "7", descricao, "UN", "5.00", "1", "5.00", "", autonum);
    };
    return write(dir(), {comanda("7060", "60",
                                 {unit("7060", "60", "COXINHA", 9001), unit("7060", "60", "PASTEL", 9002),
                                  unit("7060", "60", "SUCO", 9003)}),
                         comanda("7061", "61", {unit("7061", "61", "CAFÉ", 9011)})});
}

} // namespace cmd_seed
