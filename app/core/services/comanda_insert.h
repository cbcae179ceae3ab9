#pragma once
// Adding one item to a comanda on the store server: the item record and the comanda header, in
// the key order the server reads them, posted together as [[header],[item]].

#include "mapClass/cmd_prods.h"
#include "mapClass/prods.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

struct ComandaInsert
{
    // What the item is made of; the options and the employee are read from HostConfig and
    // FuncInfo when the records are built.
    qint64 numComanda = 0;
    int mesa = 0;
    Prods product;
    QString quantidade;      // the quantity text, sent unchanged
    QStringList observacoes; // OBS: null when empty, else joined with ", "

    static constexpr qint64 kTimeoutMillis = 15000;
    static inline const QString kDatePattern = QStringLiteral("dd-MM-yyyy HH:mm:ss");

    // Unit price × quantity, both read as numbers (0 for a text that is not one).
    double total() const;

    // The records; each reads ServerClock::now() once for its DATA and HORA.
    nlohmann::ordered_json item() const;
    nlohmann::ordered_json header() const;
    // [[header],[item]], the item built first.
    nlohmann::ordered_json body() const;

    // How a post ended.
    struct Outcome
    {
        bool ok = false;
        // On a refusal: the server's message (the first "result" text, "Verifique o servidor!"
        // for a null one). None when the reply could not be read or no reply came.
        std::optional<QString> message;
    };

    // Judges a reply body: success only for exactly {"result":["777"]}.
    static Outcome judge(const QString &reply);

    // Posts `body` to func_InserirComanda (at most 15 s) and judges the reply. When no answer
    // tells how it went (the connection broke, the time ran out), the server may hold the line
    // or not, and the protocol has no request id to ask by: the comanda's items are read again
    // and the post counts as done when its line is there. Otherwise it ends with no message; it
    // never throws.
    static QCoro::Task<Outcome> post(nlohmann::ordered_json body);

    // Whether `row` is the line that `item` (as posted) made: the same product, quantity,
    // observations and employee, stamped with the item's own date and time to the second, which
    // tells it from earlier lines of the same product and quantity.
    static bool isLineOf(const nlohmann::ordered_json &item, const CmdProds &row);
};
