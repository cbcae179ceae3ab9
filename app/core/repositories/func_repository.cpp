/*
 * Loads the employees from the employees route and keeps funcsList (the rows) and funcs (their
 * codes as numbers) in step. The parsed rows are published with their codes, or alone with funcs
 * cleared when a row is bad. Every failure is logged and rethrown.
 */
#include "core/repositories/func_repository.h"

#include "core/services/store_server.h"
#include "platform/console.h"
#include "platform/errors.h"

#include <QStringList>
#include <optional>

using platform::console;

namespace {

// A null code and one that does not parse as a base-10 integer both give 0; for example, "12a"
// gives 0.
qint64 codeOf(const Funcs &func)
{
    bool ok = false;
    const qint64 code = func.codFunc ? func.codFunc->toLongLong(&ok, 10) : 0;
    return ok ? code : 0;
}

// Log text only: at most the first five codes. For example, codes 1 to 7 give "[1, 2, 3, 4,
// 5]...".
QString firstCodes(const QList<qint64> &codes)
{
    QStringList shown;
    for (qsizetype i = 0; i < codes.size() && i < 5; ++i)
        shown << QString::number(codes.at(i));
    return QLatin1Char('[') + shown.join(QStringLiteral(", ")) + QLatin1Char(']') + (codes.size() > 5 ? QStringLiteral("...") : QString());
}

} // namespace

QCoro::Task<> FuncRepository::retornaFunc()
{
    // Set once the reply has been parsed, which clears both lists; what a bad row leaves.
    std::optional<RecordList<Funcs>> read;
    try {
        const QUrl url = StoreServer::address(QStringLiteral("func_GetFuncionarios"), {}, StoreServer::Route::Employees);
        console(QStringLiteral("[FuncRepository] Buscando funcionários... URL: ") + url.toString());
        const auto response = co_await StoreServer::get(url);
        console(QStringLiteral("[FuncRepository] Status HTTP: %1").arg(response.status));

        // Not JSON throws here, before the lists are touched; a bad row comes back in `rowsRead`.
        auto rowsRead = rules::readRows<Funcs>(StoreServer::replyJson(response));
        // The rows are moved out before rethrowFailure so that the catch block still has them to
        // publish.
        read.emplace(std::move(rowsRead.rows));
        rowsRead.rethrowFailure();
        QList<qint64> codes;
        codes.reserve(qsizetype(read->size()));
        for (const auto &func : *read)
            codes.append(codeOf(*func));
        funcs.replace(std::move(codes));
        funcsList.replace(std::move(*read));
        // Emptied so that a failure in the log line below cannot republish the moved-out rows with
        // funcs cleared.
        read.reset();
        console(QStringLiteral("[FuncRepository] %1 funcionários carregados. IDs: %2").arg(funcs->size()).arg(firstCodes(*funcs)));
    } catch (const platform::TaskEnded &) {
        throw;
    } catch (...) {
        if (read) {
            funcs.clear();
            funcsList.replace(std::move(*read));
        }
        console(QStringLiteral("[FuncRepository] ERRO ao carregar funcionários: ") + platform::errorText(std::current_exception()));
        throw;
    }
}
