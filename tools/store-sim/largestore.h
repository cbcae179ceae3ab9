#pragma once

#include "seed.h"

namespace storesim {

// A store of benchmark size built on a base store: the base's observations and configuration;
// 300 employees (the base's first) with one fingerprint template each; 200 categories, each with a
// picture of its own; `produtos` products answered in no particular order, with 20,000 linked
// barcodes and about 5,000 tares; and `comandas` open comandas of one to eight items each.
// Always the same store for the same numbers.
Seed makeLargeStore(const Seed &base, int produtos = 50000, int comandas = 500);

} // namespace storesim
