#include "core/prod_order.h"

#include "platform/errors.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace prod_order {

namespace {

// Most codes are a few plain digits, read here without the general conversion; anything else (a
// sign, blanks, more digits than surely fit) takes it.
template<typename Units>
std::optional<qint64> plainDigits(const Units &units)
{
    if (units.empty() || units.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (const auto c : units) {
        const auto unit = char16_t(static_cast<std::make_unsigned_t<decltype(c)>>(c));
        if (unit < u'0' || unit > u'9')
            return std::nullopt;
        value = value * 10 + (unit - u'0');
    }
    return value;
}

qint64 codeOf(const Prods &prod)
{
    std::optional<qint64> value;
    if (prod.codProd.isStored())
        value = plainDigits(prod.codProd.storedUtf8());
    if (value)
        return *value;
    const QString text = prod.codProd.toString();
    value = plainDigits(std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size())));
    if (value)
        return *value;
    bool ok = false;
    const qint64 code = text.toLongLong(&ok, 10);
    if (!ok)
        throw platform::FormatError(QStringLiteral("Código de produto não é um número inteiro: \"%1\"").arg(text));
    return code;
}

} // namespace

namespace {

// Stable by code: the position breaks ties, so a plain sort of (code, position) pairs gives the
// same order as a stable sort by code, moving two numbers per product instead of its record.
void sortByCodes(RecordList<Prods> &list, const std::vector<qint64> &codes)
{
    std::vector<std::pair<qint64, std::uint32_t>> keyed;
    keyed.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        keyed.emplace_back(codes[i], std::uint32_t(i));
    std::sort(keyed.begin(), keyed.end());
    RecordList<Prods> sorted;
    sorted.reserve(list.size());
    for (const auto &[code, position] : keyed)
        sorted.push_back(std::move(list[position]));
    list = std::move(sorted);
}

} // namespace

bool isPlainCode(std::string_view utf8)
{
    return plainDigits(utf8).has_value();
}

bool isSortedByCode(const RecordList<Prods> &list)
{
    CodeOrderCheck check;
    for (const auto &prod : list)
        check.add(*prod);
    return check.sorted();
}

void CodeOrderCheck::add(const Prods &prod)
{
    if (m_failure)
        return;
    try {
        const qint64 code = codeOf(prod);
        if (!m_codes.empty() && code < m_codes.back())
            m_sorted = false;
        m_codes.push_back(code);
    } catch (...) {
        m_failure = std::current_exception();
    }
}

bool CodeOrderCheck::sorted() const
{
    if (m_failure)
        std::rethrow_exception(m_failure);
    return m_sorted;
}

void CodeOrderCheck::sort(RecordList<Prods> &list) const
{
    // A code that is not a whole number throws here, before anything moves.
    if (sorted())
        return;
    if (list.size() != m_codes.size())
        throw std::logic_error("CodeOrderCheck::sort: a list other than the one checked");
    sortByCodes(list, m_codes);
}

void byCode(RecordList<Prods> &list)
{
    if (list.size() < 2)
        return;
    // Every code is read before anything moves.
    CodeOrderCheck check;
    for (const auto &prod : list)
        check.add(*prod);
    check.sort(list);
}

void byDescricao(RecordList<Prods> &list)
{
    // QString's operator< compares UTF-16 code units, shorter first on a common prefix. Each
    // description is made into a QString once, not at every comparison.
    std::vector<std::pair<QString, std::shared_ptr<const Prods>>> keyed;
    keyed.reserve(list.size());
    for (auto &prod : list)
        keyed.emplace_back(prod->descricao.toString(), std::move(prod));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        list[i] = std::move(keyed[i].second);
}

} // namespace prod_order
