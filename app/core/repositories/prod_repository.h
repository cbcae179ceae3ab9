#pragma once
// The store's products and their extra barcodes. `prods` holds every product sorted by code;
// `prodsShow` is the list the product grid shows at the moment, which screens re-point at
// `prods` or at filtered lists of their own.

#include "core/repositories/prods_notifier.h"
#include "core/store_list.h"
#include "mapClass/barras.h"
#include "mapClass/prods.h"

#include <QCoroTask>
#include <memory>

namespace platform {
class FlatJsonRows;
class JsonBytes;
class ScreenContext;
}

class ProdRepository
{
public:
    ProdRepository() = default;
    Q_DISABLE_COPY_MOVE(ProdRepository)

    // Replaced in one go once every row has been read, then sorted by product code as a number.
    static inline StoreList<Prods> prods;
    // Shows `prods` itself (`prodsShow = prods;`) or a list of its own, such as a filter's result
    // (`prodsShow = std::make_shared<const RecordList<Prods>>(rows);`). Declared after `prods`,
    // which it may follow, so that it is destroyed first.
    static inline ShownList<Prods> prodsShow;
    // Emptied when a load starts; once the reply has been read, its rows (those before a bad
    // row, when one is bad) are published in one swap.
    static inline StoreList<Barras> barras;
    // The product lists were last sorted by description (the product screen's sort button);
    // they arrive sorted by code.
    static inline bool ordemDescricao = false;

    // The grid's notifier: prodsShow itself, which says when it shows other rows.
    static ProdsNotifier &prodsShowNot();

    // Reloads the products and hands the new rows, in the server's order, to attProdsShow; gives
    // that new list. A request that fails (no connection, time-out) always reaches the caller. A
    // reply that cannot be read or sorted reaches the caller when `mostrarErro` is false; when it
    // is true, its text is shown in a dialog over `context` and the load goes on with the rows
    // read before the failure. While prodsShow shows prods itself, prods ends in the server's
    // order, since attProdsShow refills the list prodsShow refers to.
    //
    // `DoServidor` is the load of the settings screens, in the server's order and all or nothing:
    // once every row has been read, `prods` holds them unsorted and prodsShow shows `prods`
    // itself; any failure reaches the caller with both lists as they were, whatever `mostrarErro`.
    enum class Ordem { PorCodigo, DoServidor };
    QCoro::Task<RecordSnapshot<Prods>> retornaJson(platform::ScreenContext *context, bool mostrarErro = true,
                                                   Ordem ordem = Ordem::PorCodigo);

    // The start-up's load: retornaJson(context, false), except that a reply whose rows are sure
    // to read (a flat list whose every product key holds a text or null, every code plain digits)
    // is only checked here and read into the lists by concluirCarga(), once the start-up no
    // longer waits for it: the home screen needs no product, and its request leaves first. Any
    // other reply is read at once, with retornaJson's failures.
    QCoro::Task<> retornaJsonNaPartida(platform::ScreenContext *context);
    // Reads the rows a start-up load left for later into prods and prodsShow, as retornaJson
    // would have; nothing when none waits. A later load takes the place of one still waiting.
    static void concluirCarga();
    static bool cargaPendente();

    // Puts `list` into whatever list prodsShow refers to: `prods` itself when it follows it,
    // else its own list. One swap, one signal.
    static void attProdsShow(const RecordList<Prods> &list);
    static void attProdsShow(RecordSnapshot<Prods> list);

    // A failed request reaches the caller with `barras` empty; a reply that cannot be read is
    // logged and keeps the rows read before the failure.
    QCoro::Task<> retornaBarras();

private:
    // Reads a products reply (its rows scanned before when `flat` is given) into the lists.
    static RecordSnapshot<Prods> aplicar(const platform::JsonBytes &json, const platform::FlatJsonRows *flat,
                                         platform::ScreenContext *context, bool mostrarErro, Ordem ordem);
    static inline std::shared_ptr<const platform::FlatJsonRows> s_pendente;
};
