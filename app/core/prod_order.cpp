#include "core/prod_order.h"

#include "platform/errors.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace prod_order {

namespace {

qint64 codeOf(const Prods &prod)
{
    // Most codes are a few plain digits, read here without the general conversion; anything
    // else (a sign, blanks, more digits than surely fit) takes it.
    const QString &text = prod.codProd;
    if (!text.isEmpty() && text.size() <= 18) {
        qint64 value = 0;
        bool digits = true;
        for (const QChar c : text) {
            const char16_t unit = c.unicode();
            if (unit < u'0' || unit > u'9') {
                digits = false;
                break;
            }
            value = value * 10 + (unit - u'0');
        }
        if (digits)
            return value;
    }
    bool ok = false;
    const qint64 code = prod.codProd.toLongLong(&ok, 10);
    if (!ok)
        throw platform::FormatError(QStringLiteral("Código de produto não é um número inteiro: \"%1\"").arg(prod.codProd));
    return code;
}

} // namespace

namespace {

std::vector<qint64> codesOf(const RecordList<Prods> &list)
{
    std::vector<qint64> codes;
    codes.reserve(list.size());
    for (const auto &prod : list)
        codes.push_back(codeOf(*prod));
    return codes;
}

} // namespace

bool isSortedByCode(const RecordList<Prods> &list)
{
    const std::vector<qint64> codes = codesOf(list);
    return std::is_sorted(codes.begin(), codes.end());
}

void byCode(RecordList<Prods> &list)
{
    if (list.size() < 2)
        return;
    // Every code is read before anything moves.
    const std::vector<qint64> codes = codesOf(list);
    if (std::is_sorted(codes.begin(), codes.end()))
        return;
    std::vector<std::pair<qint64, std::shared_ptr<const Prods>>> keyed;
    keyed.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        keyed.emplace_back(codes[i], std::move(list[i]));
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
