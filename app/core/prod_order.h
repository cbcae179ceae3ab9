#pragma once
// The two orders of the product lists, shared by the product load (by code) and the product
// screen's sort button (by code, or by description). Neither has a second key.

#include "mapClass/prods.h"

#include <QString>

namespace prod_order {

// Sorts by product code read as a whole number, ascending. Every code is read before anything
// moves, so a code that is not a whole number throws platform::FormatError with the list as it was.
void byCode(RecordList<Prods> &list);
// Whether `list` is in that order already (a server that answers sorted by code), with the same
// FormatError as byCode for a code that is not a whole number.
bool isSortedByCode(const RecordList<Prods> &list);

// Sorts by description compared on its UTF-16 units, shorter first when one is a prefix of the
// other: no locale, no case folding, so "B" comes before "a" and accented letters after "z".
void byDescricao(RecordList<Prods> &list);

} // namespace prod_order
