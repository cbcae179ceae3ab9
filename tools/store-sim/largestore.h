#pragma once

#include "seed.h"

namespace storesim {

// A store of benchmark size built on a base store: the base's employees, categories,
// observations and configuration, with `produtos` products (their barcodes, linked barcodes
// and tares) and `comandas` open comandas of one to eight items each. Always the same store
// for the same numbers.
Seed makeLargeStore(const Seed &base, int produtos = 50000, int comandas = 500);

} // namespace storesim
