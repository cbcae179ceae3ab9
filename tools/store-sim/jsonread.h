#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace storesim {

using Json = nlohmann::ordered_json;

// Parses a JSON text with simdjson and hands it back as an ordered_json, so that the key
// order of every object survives (rows are served and compared in the order they came in).
// Gives nothing for text that is not JSON; `error`, when given, receives the reason.
std::optional<Json> readJson(std::string_view text, std::string *error = nullptr);

} // namespace storesim
