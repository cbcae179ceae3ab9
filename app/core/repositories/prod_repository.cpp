#include "core/repositories/prod_repository.h"

#include "core/services/store_server.h"
#include "platform/console.h"
#include "platform/context.h"
#include "platform/errors.h"

#include <algorithm>
#include <optional>

namespace {

qint64 codeOf(const Prods &prod)
{
    bool ok = false;
    const qint64 code = prod.codProd.toLongLong(&ok, 10);
    if (!ok)
        throw platform::FormatError(QStringLiteral("Código de produto não é um número inteiro: \"%1\"").arg(prod.codProd));
    return code;
}

// The list sorted by product code as a number. Every code is parsed before anything is built, so
// a code that is not a number fails with nothing half-sorted.
RecordList<Prods> sortedByCode(const RecordList<Prods> &list)
{
    std::vector<std::pair<qint64, const std::shared_ptr<const Prods> *>> keyed;
    keyed.reserve(list.size());
    for (const auto &prod : list)
        keyed.emplace_back(codeOf(*prod), &prod);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    RecordList<Prods> sorted;
    sorted.reserve(keyed.size());
    for (const auto &entry : keyed)
        sorted.push_back(*entry.second);
    return sorted;
}

// Only checks that every code is a number, for when the sorted list would not be kept.
void checkCodes(const RecordList<Prods> &list)
{
    for (const auto &prod : list)
        codeOf(*prod);
}

} // namespace

ProdsNotifier &ProdRepository::prodsShowNot()
{
    return prodsShow;
}

QCoro::Task<RecordSnapshot<Prods>> ProdRepository::retornaJson(platform::ScreenContext *context, bool mostrarErro)
{
    const auto response =
        co_await StoreServer::get(StoreServer::address(QStringLiteral("func_GetProdutos"), QStringLiteral("/COD_TIPO_PROD in (0,4)")));

    auto fresh = std::make_shared<RecordList<Prods>>();
    // What prods becomes once every row has been read: sorted, or in the server's order when a
    // code is not a number.
    std::optional<RecordList<Prods>> loaded;
    bool readWhole = false;
    try {
        auto rowsRead = rules::readRows<Prods>(StoreServer::replyJson(response));
        *fresh = std::move(rowsRead.rows);
        rowsRead.rethrowFailure();
        readWhole = true;
        // When the grid shows prods itself, the sorted rows would never be seen (see below):
        // the codes are only checked then.
        if (prodsShow.follows(prods)) {
            checkCodes(*fresh);
            loaded.emplace();
        } else {
            loaded = sortedByCode(*fresh);
        }
    } catch (...) {
        // A code that is not a number leaves prods in the server's order.
        if (readWhole && !loaded)
            loaded = *fresh;
        if (!mostrarErro) {
            if (loaded)
                prods.replace(std::move(*loaded));
            throw;
        }
        if (context && context->mounted())
            context->showTitleDialog(platform::errorText(std::current_exception()));
    }
    // When the grid shows prods itself, attProdsShow leaves prods in the server's order: the
    // sorted rows are then never seen, and publishing them would only swap the list twice.
    if (loaded && !prodsShow.follows(prods))
        prods.replace(std::move(*loaded));
    const RecordSnapshot<Prods> shown = std::move(fresh);
    attProdsShow(shown);
    co_return shown;
}

void ProdRepository::attProdsShow(const RecordList<Prods> &list)
{
    attProdsShow(std::make_shared<const RecordList<Prods>>(list));
}

void ProdRepository::attProdsShow(RecordSnapshot<Prods> list)
{
    prodsShow.refill(std::move(list));
}

QCoro::Task<> ProdRepository::retornaBarras()
{
    barras.clear();
    const auto response = co_await StoreServer::get(StoreServer::address(QStringLiteral("func_GetBarrasVinculadas")));
    // Published once, with the rows read before any failure.
    RecordList<Barras> read;
    try {
        auto rowsRead = rules::readRows<Barras>(StoreServer::replyJson(response));
        read = std::move(rowsRead.rows);
        rowsRead.rethrowFailure();
    } catch (...) {
        platform::console(platform::errorText(std::current_exception()));
    }
    barras.replace(std::move(read));
}
