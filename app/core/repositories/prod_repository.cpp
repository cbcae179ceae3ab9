#include "core/repositories/prod_repository.h"

#include "core/services/store_server.h"
#include "platform/console.h"
#include "platform/context.h"
#include "platform/errors.h"

#include <algorithm>

namespace {

qint64 codeOf(const Prods &prod)
{
    bool ok = false;
    const qint64 code = prod.codProd.toLongLong(&ok, 10);
    if (!ok)
        throw platform::FormatError(QStringLiteral("Código de produto não é um número inteiro: \"%1\"").arg(prod.codProd));
    return code;
}

// Sorts by product code as a number. Every code is parsed before anything moves, so a code that
// is not a number fails the sort with the list intact (in the order it had) instead of half-sorted.
void sortByCode(RecordList<Prods> &list)
{
    if (list.size() < 2)
        return;
    std::vector<std::pair<qint64, std::shared_ptr<const Prods>>> keyed;
    keyed.reserve(list.size());
    for (const auto &prod : list)
        keyed.emplace_back(codeOf(*prod), prod);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        list[i] = std::move(keyed[i].second);
}

} // namespace

ProdsNotifier &ProdRepository::prodsShowNot()
{
    static ProdsNotifier notifier(prodsShow);
    return notifier;
}

QCoro::Task<SharedList<Prods>> ProdRepository::retornaJson(platform::ScreenContext *context, bool mostrarErro)
{
    const auto response =
        co_await StoreServer::get(StoreServer::address(QStringLiteral("func_GetProdutos"), QStringLiteral("/COD_TIPO_PROD in (0,4)")));

    auto fresh = std::make_shared<RecordList<Prods>>();
    try {
        auto read = rules::readRows<Prods>(StoreServer::replyJson(response));
        *fresh = std::move(read.rows);
        read.rethrowFailure();
        *prods = *fresh;
        sortByCode(*prods);
    } catch (...) {
        if (!mostrarErro)
            throw;
        if (context && context->mounted())
            context->showTitleDialog(platform::errorText(std::current_exception()));
    }
    attProdsShow(*fresh);
    co_return fresh;
}

void ProdRepository::attProdsShow(const RecordList<Prods> &list)
{
    // Copied first: `list` may be the very list prodsShow refers to.
    RecordList<Prods> rows = list;
    *prodsShow = std::move(rows);
}

QCoro::Task<> ProdRepository::retornaBarras()
{
    barras->clear();
    const auto response = co_await StoreServer::get(StoreServer::address(QStringLiteral("func_GetBarrasVinculadas")));
    try {
        auto read = rules::readRows<Barras>(StoreServer::replyJson(response));
        for (auto &row : read.rows)
            barras->push_back(std::move(row));
        read.rethrowFailure();
    } catch (...) {
        platform::console(platform::errorText(std::current_exception()));
    }
}
