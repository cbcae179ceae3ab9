/*
 * Loads the categories from the server, swaps them into `cats` in one step and gives the resulting
 * snapshot.
 */
#include "core/repositories/category_repository.h"

#include "core/services/store_server.h"

QCoro::Task<RecordSnapshot<Categorias>> CategoryRepository::retornaCate()
{
    const auto response = co_await StoreServer::get(StoreServer::address(QStringLiteral("func_GetCategorias")));
    RecordList<Categorias> rows = rules::readAll<Categorias>(StoreServer::replyJson(response));
    cats.replace(std::move(rows));
    co_return cats.snapshot();
}
