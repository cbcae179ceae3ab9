/*
 * Keeps a product snapshot with one key per row, built by keyOf at the same index, and filters
 * rows whose key contains the lowercased text.
 */
#include "core/prod_search.h"

void ProdSearchIndex::build(RecordSnapshot<Prods> rows)
{
    // A null snapshot becomes an empty one, so m_rows can be dereferenced here and in filter.
    m_rows = rows ? std::move(rows) : std::make_shared<const RecordRows<Prods>>();
    m_keys.clear();
    m_keys.reserve(m_rows->size());
    for (const auto &prod : *m_rows)
        m_keys.push_back(keyOf(*prod));
}

RecordSnapshot<Prods> ProdSearchIndex::filter(const QString &text) const
{
    const QString needle = text.toLower();
    if (needle.isEmpty())
        return m_rows;
    auto found = std::make_shared<RecordRows<Prods>>();
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i].contains(needle))
            found->push_back((*m_rows)[i]);
    }
    return found;
}
