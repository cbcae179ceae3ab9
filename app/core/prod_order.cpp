#include "core/prod_order.h"

#include "platform/errors.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace prod_order {

namespace {

qint64 codeOf(const Prods &prod)
{
    bool ok = false;
    const qint64 code = prod.codProd.toLongLong(&ok, 10);
    if (!ok)
        throw platform::FormatError(QStringLiteral("Código de produto não é um número inteiro: \"%1\"").arg(prod.codProd));
    return code;
}

} // namespace

void byCode(RecordList<Prods> &list)
{
    if (list.size() < 2)
        return;
    std::vector<std::pair<qint64, std::shared_ptr<const Prods>>> keyed;
    keyed.reserve(list.size());
    for (const auto &prod : list)
        keyed.emplace_back(codeOf(*prod), prod);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        list[i] = std::move(keyed[i].second);
}

void byDescricao(RecordList<Prods> &list)
{
    // QString's operator< compares UTF-16 code units, shorter first on a common prefix.
    std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a->descricao < b->descricao; });
}

} // namespace prod_order
