#pragma once
// The product grid hears of a change of the shown products through the shown list itself:
// ProdRepository::prodsShowNot() is ProdRepository::prodsShow, whose `changed` is emitted by
// every swap and re-pointing, and by notifyListeners() for screens that ask for a redraw.

#include "core/store_list.h"
#include "mapClass/prods.h"

using ProdsNotifier = ShownList<Prods>;
