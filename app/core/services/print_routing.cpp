/*
 * Reads and writes the store server's print-routing lists. Every code is checked with
 * ServerCodes::isCode before it goes into a URL or body, and a bad code throws InvalidCodeError
 * before any request is made. Reads go through the read template. Writes go through write, which
 * posts an array of rows to func_PostListaImpressaoItem and succeeds only on the exact kSucesso
 * reply.
 */
#include "core/services/print_routing.h"

#include "core/services/server_codes.h"
#include "core/services/store_server.h"
#include "platform/async.h"

using nlohmann::ordered_json;

// The message is the invalid-code text followed by the code in quotes, and m_code keeps the code
// itself.
InvalidCodeError::InvalidCodeError(const QString &code)
    : platform::AppError(ServerCodes::kCodigoInvalido + QStringLiteral(" \"") + code + QLatin1Char('"'))
    , m_code(code)
{
}

namespace {

void check(const QString &code)
{
    if (!ServerCodes::isCode(code))
        throw InvalidCodeError(code);
}

template<typename Record>
QCoro::Task<RecordList<Record>> read(QString function, QString suffix)
{
    const QUrl url = StoreServer::address(function, suffix);
    const auto response = co_await StoreServer::get(url);
    co_return rules::readAll<Record>(StoreServer::replyJson(response));
}

QCoro::Task<bool> write(ordered_json body)
{
    platform::checkEffect(QStringLiteral("A gravação das listas de impressão"));
    const QUrl url = StoreServer::address(QStringLiteral("func_PostListaImpressaoItem"));
    const auto response = co_await StoreServer::post(url, std::move(body));
    co_return response.text() == PrintRouting::kSucesso;
}

ordered_json rowJson(const RoutingRow &row)
{
    ordered_json out = ordered_json::object();
    out["COD_LISTA"] = row.codLista.toStdString();
    out["COD_DEPART"] = row.codDepart.toStdString();
    // COD_SUBDEPART is left out entirely when absent rather than sent as null.
    if (row.codSubdepart)
        out["COD_SUBDEPART"] = row.codSubdepart->toStdString();
    out["COD_IMP"] = row.codImp.toStdString();
    out["CHK_ATIVO"] = row.ativo ? "T" : "F";
    return out;
}

void checkRow(const RoutingRow &row)
{
    check(row.codLista);
    check(row.codDepart);
    check(row.codImp);
}

} // namespace

QCoro::Task<RecordList<DpListImp>> PrintRouting::retornaDpList(QString codLista, QString codImp)
{
    check(codLista);
    check(codImp);
    const QString suffix = QLatin1Char('/') + codLista + QLatin1Char('/') + codImp;
    co_return co_await read<DpListImp>(QStringLiteral("func_GetListaImpressaoDepartamentos"), suffix);
}

QCoro::Task<RecordList<SubDepart>> PrintRouting::retornaSubDerpart(QString codDepart)
{
    check(codDepart);
    // For department 5 the path ends "/(cod_depart = 5)".
    const QString suffix = QStringLiteral("/(cod_depart = ") + codDepart + u')';
    co_return co_await read<SubDepart>(QStringLiteral("func_GetSubDepartamentos"), suffix);
}

QCoro::Task<RecordList<ItemImp>> PrintRouting::retornaItemImp(QString codLista, QString codDepart, QString codImp)
{
    check(codLista);
    check(codDepart);
    check(codImp);
    // For list 1, department 2 and printer 3 the path ends "/cod_lista=1 and cod_depart=2 and
    // cod_imp=3 and chk_ativo='T'", so only active items come back.
    const QString suffix = QStringLiteral("/cod_lista=") + codLista + QStringLiteral(" and cod_depart=") + codDepart
                           + QStringLiteral(" and cod_imp=") + codImp + QStringLiteral(" and chk_ativo='T'");
    co_return co_await read<ItemImp>(QStringLiteral("func_GetListaImpressaoItem"), suffix);
}

QCoro::Task<bool> PrintRouting::alteItemSub(std::vector<RoutingRow> rows)
{
    // All rows are checked before any JSON is built, so one bad code rejects the whole batch and
    // nothing is sent.
    for (const RoutingRow &row : rows)
        checkRow(row);
    ordered_json body = ordered_json::array();
    for (const RoutingRow &row : rows)
        body.push_back(rowJson(row));
    co_return co_await write(std::move(body));
}

QCoro::Task<bool> PrintRouting::alteItemDp(RoutingRow row)
{
    checkRow(row);
    // A department row is always sent without a subdepartment, whatever the caller passed.
    row.codSubdepart.reset();
    ordered_json body = ordered_json::array();
    body.push_back(rowJson(row));
    co_return co_await write(std::move(body));
}

QString PrintRouting::contador(const DpListImp &dept)
{
    // With no subdepartments the counter is the department count over 1, for example "1/1".
    // Otherwise it is the printed subdepartments over all of them, for example "2/5".
    if (dept.countSubdepart == QLatin1String("0"))
        return dept.countDepartImpressao + QStringLiteral("/1");
    return dept.countSubdepartImpressao + QLatin1Char('/') + dept.countSubdepart;
}
