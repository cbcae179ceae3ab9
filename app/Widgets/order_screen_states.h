#pragma once
// The state that the add-product and product screens share with the numeric keypad beside them:
// the quantity being typed and whether the next key replaces it, and the category chosen in the
// product strip. Statics, kept here below the screens, so that the keypad reads them without
// knowing the screens.

#include "ball/pesagem_produto.h"
#include "mapClass/categorias.h"
#include "platform/text_controller.h"

#include <memory>

struct AddProd_ScreenState
{
    AddProd_ScreenState() = delete;
    // The quantity being entered; "1" at first.
    static platform::TextController &addController();
    // The next keypad key replaces the preset quantity.
    static inline bool primeiraTecla = true;
    // Weighing: the screen polls the scale (kept by the weighing itself).
    static inline bool &lendoBalanca = PesagemProduto::lendoBalanca;
};

struct Prods_ScreenState
{
    Prods_ScreenState() = delete;
    // The category chosen in the strip; the empty category (code "") shows the whole list.
    static inline std::shared_ptr<const Categorias> catSelected = std::make_shared<const Categorias>();
};
