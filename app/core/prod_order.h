#pragma once
// The two orders of the product lists, shared by the product load (by code) and the product
// screen's sort button (by code, or by description). Neither has a second key.

#include "mapClass/prods.h"

#include <QString>
#include <exception>
#include <string_view>
#include <vector>

namespace prod_order {

// Whether a code's text is plain digits (at most eighteen, so surely a whole number): such a code
// always sorts.
bool isPlainCode(std::string_view utf8);

// Sorts by product code read as a whole number, ascending. Every code is read before anything
// moves, so a code that is not a whole number throws platform::FormatError with the list as it was.
void byCode(RecordList<Prods> &list);
// Whether `list` is in that order already (a server that answers sorted by code), with the same
// FormatError as byCode for a code that is not a whole number.
bool isSortedByCode(const RecordList<Prods> &list);

// The same answer, taken one product at a time while a list is read, so each code is read while
// its product is still at hand; the codes are kept, so that the list read can then be sorted
// without reading them again.
class CodeOrderCheck
{
public:
    void add(const Prods &prod);
    // Whether every product added came in code order; throws the FormatError of the first code
    // that was not a whole number.
    bool sorted() const;
    // Sorts `list`, the products added in the order they were added, as byCode does.
    void sort(RecordList<Prods> &list) const;

private:
    std::vector<qint64> m_codes;
    bool m_sorted = true;
    std::exception_ptr m_failure;
};

// Sorts by description compared on its UTF-16 units, shorter first when one is a prefix of the
// other: no locale, no case folding, so "B" comes before "a" and accented letters after "z".
void byDescricao(RecordList<Prods> &list);

} // namespace prod_order
