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

namespace {

// The text of a products reply, its rows already scanned when they are a flat list.
struct ProdsReply
{
    platform::JsonBytes json;
    std::optional<platform::FlatJsonRows> flat;
};

// Whether every row of a flat products list reads as a product and sorts by its code: each key a
// product reads holds a text or null, and each row has a code of plain digits. Rows that pass
// cannot fail the load; any other list (a rare shape included, such as a key twice) is read at
// once, with its failure if it has one.
bool rowsReadAsProducts(const platform::FlatJsonRows &flat)
{
    std::vector<bool> withCode(flat.rowCount(), false);
    const bool fieldsRead = flat.everyField([&withCode](std::size_t row, std::string_view key, platform::JsonValue::Type type,
                                                        std::string_view utf8) {
        if (!Prods::readsKey(key))
            return true;
        const bool code = key == "cod_prod";
        if (type == platform::JsonValue::Type::Null && !code)
            return true;
        if (type != platform::JsonValue::Type::String || (code && (withCode[row] || !prod_order::isPlainCode(utf8))))
            return false;
        withCode[row] = withCode[row] || code;
        return true;
    });
    return fieldsRead && std::all_of(withCode.begin(), withCode.end(), [](bool code) { return code; });
}

} // namespace

QCoro::Task<RecordSnapshot<Prods>> ProdRepository::retornaJson(platform::ScreenContext *context, bool mostrarErro, Ordem ordem)
{
    const auto response =
        co_await StoreServer::get(StoreServer::address(QStringLiteral("func_GetProdutos"), QStringLiteral("/COD_TIPO_PROD in (0,4)")));
    co_return aplicar(StoreServer::replyJson(response), nullptr, context, mostrarErro, ordem);
}

QCoro::Task<> ProdRepository::retornaJsonNaPartida(platform::ScreenContext *context)
{
    const auto response =
        co_await StoreServer::get(StoreServer::address(QStringLiteral("func_GetProdutos"), QStringLiteral("/COD_TIPO_PROD in (0,4)")));
    platform::JsonBytes json = StoreServer::replyJson(response);
    std::optional<platform::FlatJsonRows> flat = platform::FlatJsonRows::scan(json);
    if (flat && rowsReadAsProducts(*flat)) {
        // Known to read whole: the rows are read once the start-up no longer waits.
        s_pendente = std::make_shared<platform::FlatJsonRows>(std::move(*flat));
        co_return;
    }
    aplicar(json, flat ? &*flat : nullptr, context, false, Ordem::PorCodigo);
}

void ProdRepository::concluirCarga()
{
    const std::shared_ptr<const platform::FlatJsonRows> flat = std::exchange(s_pendente, nullptr);
    if (!flat)
        return;
    try {
        aplicar(flat->bytes(), flat.get(), nullptr, false, Ordem::PorCodigo);
    } catch (...) {
        // Checked to read whole; called from the event loop, where nothing may escape.
        platform::console(QStringLiteral("[ProdRepository] ") + platform::errorText(std::current_exception()));
    }
}

bool ProdRepository::cargaPendente()
{
    return s_pendente != nullptr;
}

RecordSnapshot<Prods> ProdRepository::aplicar(const platform::JsonBytes &json, const platform::FlatJsonRows *flat,
                                              platform::ScreenContext *context, bool mostrarErro, Ordem ordem)
{
    // A later load takes the place of one still waiting to be read.
    s_pendente = nullptr;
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
        const auto onRecord = [&order](const Prods &prod) { order.add(prod); };
        auto rowsRead = flat ? rules::readRows<Prods>(*flat, onRecord) : rules::readRows<Prods>(json, onRecord);
        *fresh = std::move(rowsRead.rows);
        rowsRead.rethrowFailure();
        readWhole = true;
        if (ordem == Ordem::DoServidor) {
            prods.replace(RecordSnapshot<Prods>(fresh));
            prodsShow = prods;
            return prods.snapshot();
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
    return shown;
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
