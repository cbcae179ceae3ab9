#pragma once
// The terminal's local options, the file "configs": eleven keys, always written together in a
// fixed order, read into the HostConfig option fields at start-up.

#include <nlohmann/json.hpp>

// Reads "configs" into HostConfig. No file: nothing changes. Throws platform::FormatError when
// the file is not JSON and platform::TypeError when it is not an object or a value has the wrong
// type; the options assigned before the bad one keep their new values.
void lerConfigsLocais();

// Switches that depend on others: no service fee means no fee on new items, no employee
// identification means no asking every time, fingerprint-only authorisation means no badges.
void aplicarDependenciasConfigs();

// The eleven options as the file holds them, in the file's order.
nlohmann::ordered_json configsLocaisJson();

// Applies the dependent switches and writes all eleven options to "configs", replacing the file
// whole. Throws platform::AppError when it cannot be written.
void salvarConfigsLocais();
