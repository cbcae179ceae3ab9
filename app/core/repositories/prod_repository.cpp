#include "core/repositories/prod_repository.h"

#include "core/prod_order.h"
#include "core/services/store_server.h"
#include "platform/console.h"
#include "platform/context.h"
#include "platform/errors.h"

#include <algorithm>
#include <optional>

ProdsNotifier &ProdRepository::prodsShowNot()
{
    return prodsShow;
}

QCoro::Task<RecordSnapshot<Prods>> ProdRepository::retornaJson(platform::ScreenContext *context, bool mostrarErro, Ordem ordem)
{
    const auto response =
        co_await StoreServer::get(StoreServer::address(QStringLiteral("func_GetProdutos"), QStringLiteral("/COD_TIPO_PROD in (0,4)")));

    auto fresh = std::make_shared<RecordList<Prods>>();
    // What prods becomes once every row has been read: sorted, or in the server's order when a
    // code is not a number.
    std::optional<RecordList<Prods>> loaded;
    // The server's order is already the order by code: prods and the new list then share one
    // snapshot instead of a sorted copy.
    bool inOrder = false;
    bool readWhole = false;
    try {
        prod_order::CodeOrderCheck order;
        auto rowsRead = rules::readRows<Prods>(StoreServer::replyJson(response), [&order](const Prods &prod) { order.add(prod); });
        *fresh = std::move(rowsRead.rows);
        rowsRead.rethrowFailure();
        readWhole = true;
        if (ordem == Ordem::DoServidor) {
            prods.replace(RecordSnapshot<Prods>(fresh));
            prodsShow = prods;
            co_return prods.snapshot();
        }
        inOrder = order.sorted();
        if (!inOrder) {
            loaded = *fresh;
            order.sort(*loaded);
        }
    } catch (const platform::TaskEnded &) {
        throw;
    } catch (...) {
        // The settings' load is all or nothing.
        if (ordem == Ordem::DoServidor)
            throw;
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
    else if (inOrder && !prodsShow.follows(prods))
        prods.replace(RecordSnapshot<Prods>(fresh));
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
