#pragma once
// Every open comanda of the store (no number range), as the product screen's table panel and the
// table screen count them: the records, the table of each comanda in answer order, and the
// distinct tables ascending.

#include "mapClass/comanda.h"

#include <QCoroTask>
#include <optional>
#include <vector>

struct MesasAbertas
{
    RecordList<Comanda> comandas;
    std::vector<int> comandaTables;
    std::vector<int> tables;

    static constexpr qint64 kTimeoutMillis = 20000;

    // Reads the list; waits at most 20 s. Throws on a failed request, a time-out, a reply that is
    // not an array of comandas, or a table that is not a whole number (no cards rather than
    // wrong ones).
    static QCoro::Task<MesasAbertas> load();

    // The counts of a list already read; throws platform::FormatError on a table that is not a
    // whole number.
    static MesasAbertas from(RecordList<Comanda> comandas);

    // A table text read strictly as a whole number: optional sign, digits, blanks around.
    static std::optional<int> wholeTable(const QString &text);

    // How many comandas sit at `table`.
    int countAt(int table) const;
};
