#pragma once
// The floor of the start-up benchmark: a bare Qt Widgets program that uses none of the terminal's
// code. It opens a window, asks the server time, fetches the start-up bodies in parallel (the two
// configuration reads one after the other, as the terminal's step must), parses each with simdjson
// touching every row, keeps the products sorted by code, sends the home request and shows its
// comandas as cards in a plain list view ("home"); a tap on a card shows the products in a plain
// list view ("products").
//
//     bench_startup --floor URL AUTHORIZATION HOME_PATH TIME_PATH PATH...

namespace startup_floor {

// The names the paint probe watches for.
inline constexpr const char *homeView = "home";
inline constexpr const char *productsView = "products";

int run(int argc, char **argv);

} // namespace startup_floor
