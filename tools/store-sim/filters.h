#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace storesim {

// The filters the terminal sends, recognised by their exact form. A filter is never run as a
// query: each recogniser picks out the few numbers it carries and refuses any other text.

// "COD_TIPO_PROD in (0,4)": the product types asked for.
std::optional<std::vector<int>> parseTipoProdFilter(const QString &filter);

// "cmd_nota.NUM_COMANDA between A and B": the range of comanda numbers, both ends included.
std::optional<std::pair<int, int>> parseComandaRangeFilter(const QString &filter);

// "ID_DEPARTAMENTO IS NOT NULL and (CHK_ATIVO='T' or CHK_ATIVO is null)".
bool isActiveObservationFilter(const QString &filter);

// A comanda number written in decimal.
std::optional<int> parseComandaNumber(const QString &text);

} // namespace storesim
