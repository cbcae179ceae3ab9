#include "core/repositories/category_repository.h"

#include "core/services/store_server.h"

QCoro::Task<SharedList<Categorias>> CategoryRepository::retornaCate()
{
    const auto response = co_await StoreServer::get(StoreServer::address(QStringLiteral("func_GetCategorias")));
    RecordList<Categorias> rows = rules::readAll<Categorias>(StoreServer::replyJson(response));
    *cats = std::move(rows);
    // A copy on purpose: QCoro moves from a non-const lvalue given to co_return, which would
    // empty the static list itself.
    co_return SharedList<Categorias>(cats);
}
