#pragma once
// The order being taken, shared by the order screens, the keypad and the barcode and NFC readers:
// the comanda open now, its table and item count, the product chosen, the keypad's entry fields
// and the flags that tell the keypad where to type. Everything lives for the whole process.
//
// Each field reads and is assigned like a plain value (`LocalCmd::numComanda = 5;`,
// `if (LocalCmd::cmdAberta)`); a screen that shows one listens to its notifier:
//   connect(LocalCmd::numComanda.notifier(), &ValueSignals::changed, this, &Header::refresh);

#include "core/observable.h"
#include "mapClass/prods.h"
#include "platform/text_controller.h"

#include <QString>
#include <memory>

class LocalCmd
{
public:
    // Entry fields of the keypad and of the products screen's table panel.
    static platform::TextController &cmdController();      // comanda number typed on the keypad
    static platform::TextController &mesaController();     // table number of the keypad panel
    static platform::TextController &prodController();     // product code typed while a comanda is open
    static platform::TextController &peopleController();   // people count of the table panel
    static platform::TextController &mesaKeyController();  // table number of the table panel

    // The product chosen for the add-product screen; a blank record until one is chosen.
    static inline Observable<std::shared_ptr<const Prods>> prodSelected{std::make_shared<const Prods>()};

    static inline Observable<qint64> numComanda{0}; // 0 = no comanda open
    static inline Observable<int> mesa{0};          // 0 = no table
    static inline Observable<qint64> qtdeItens{0};
    static inline Observable<QString> documento;    // the open comanda's document id on the server
    static inline Observable<QString> qtdeEtiqueta; // quantity of a scanned scale label still waiting; "" = none

    static inline Observable<bool> cmdAberta{false};      // a comanda is open: the keypad types product codes
    static inline Observable<bool> addProdAberto{false};  // the add-product screen is open: the keypad types the quantity
    static inline Observable<bool> campoMesa{false};      // the table panel's table field receives the keypad
    static inline Observable<bool> campoPessoas{false};   // the table panel's people field receives the keypad
    static inline Observable<bool> loginCancelado{false}; // the last employee identification was cancelled

    // Back to no comanda open, every flag off and every entry field empty, as at start; each field
    // that changes says so. For tests.
    static void reset();
};
