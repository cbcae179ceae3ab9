/*
 * Loads the product tares into the shared taras list and looks one up by product code with a
 * linear scan.
 */
#include "core/repositories/tara_repository.h"

#include "core/services/store_server.h"
#include "platform/console.h"
#include "platform/errors.h"

#include <optional>

QCoro::Task<> TaraRepository::retornaTaras()
{
    // Set once a reply has arrived, which clears the list; published once, with the rows read
    // before any failure.
    std::optional<RecordList<ProdTara>> read;
    try {
        const auto response = co_await StoreServer::get(StoreServer::address(QStringLiteral("func_GetProdutoTara")));
        // Engaged only once a reply has arrived. A failed request leaves taras as it was, while an
        // unreadable reply still replaces it with the rows read before the failure, possibly none.
        read.emplace();
        auto rowsRead = rules::readRows<ProdTara>(StoreServer::replyJson(response));
        *read = std::move(rowsRead.rows);
        rowsRead.rethrowFailure();
    } catch (const platform::TaskEnded &) {
        throw;
    } catch (...) {
        platform::console(QStringLiteral("[TaraRepository] Erro ao buscar taras: ") + platform::errorText(std::current_exception()));
    }
    if (read)
        taras.replace(std::move(*read));
}

QString TaraRepository::getTaraPorProduto(const QString &codProd)
{
    for (const auto &tara : *taras) {
        // Null entries are skipped; when a code appears twice, the first entry wins.
        if (tara && tara->codProd == codProd)
            return tara->vlrTara;
    }
    return {};
}
