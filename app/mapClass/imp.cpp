/*
 * Reads an Imp from either JSON form. Its only field comes from the lowercase key nome through
 * orDefault.
 */
#include "mapClass/imp.h"

namespace {

template<typename Row>
Imp readImp(const Row &value)
{
    const auto &row = rules::row(value);
    return Imp{.nome = rules::orDefault(row, u"nome")};
}

} // namespace

Imp Imp::fromJson(const platform::JsonValue &value)
{
    return readImp(value);
}

Imp Imp::fromJson(const platform::JsonRow &row)
{
    return readImp(row);
}
