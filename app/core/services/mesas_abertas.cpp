/*
 * Builds the open-table counts from the server's comanda list. load fetches and parses the reply,
 * and from turns each comanda's table text into an int. countAt counts over comandaTables, which
 * keeps one entry per comanda in reply order.
 */
#include "core/services/mesas_abertas.h"

#include "core/services/store_server.h"
#include "platform/errors.h"

#include <algorithm>
#include <limits>

std::optional<int> MesasAbertas::wholeTable(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        // A sign is accepted only as the first character: " +7 " passes, while "7-" and "1.5" do
        // not.
        const bool sign = i == 0 && (c == u'-' || c == u'+');
        if (!sign && !(c >= u'0' && c <= u'9'))
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong value = t.toLongLong(&ok);
    // Digits that do not fit an int fail here, so "99999999999" gives no table rather than a
    // wrapped number.
    if (!ok || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return int(value);
}

MesasAbertas MesasAbertas::from(RecordList<Comanda> comandas)
{
    MesasAbertas out;
    out.comandaTables.reserve(comandas.size());
    for (const auto &comanda : comandas) {
        const auto table = wholeTable(comanda->mesa);
        if (!table)
            throw platform::FormatError(QStringLiteral("Mesa não é um número inteiro: \"%1\"").arg(comanda->mesa));
        out.comandaTables.push_back(*table);
    }
    // tables is a sorted, deduplicated copy. Comandas at tables 3, 1 and 3 give comandaTables
    // {3,1,3} and tables {1,3}.
    out.tables = out.comandaTables;
    std::sort(out.tables.begin(), out.tables.end());
    out.tables.erase(std::unique(out.tables.begin(), out.tables.end()), out.tables.end());
    out.comandas = std::move(comandas);
    return out;
}

QCoro::Task<MesasAbertas> MesasAbertas::load()
{
    const auto response =
        co_await StoreServer::get(StoreServer::address(QStringLiteral("func_MostrarComandasAbertas")), kTimeoutMillis);
    RecordList<Comanda> rows = rules::readAll<Comanda>(StoreServer::parseReply(response));
    MesasAbertas out = from(std::move(rows));
    co_return out;
}

int MesasAbertas::countAt(int table) const
{
    return int(std::count(comandaTables.begin(), comandaTables.end(), table));
}
