#pragma once
// The product search's index: for every product, in list order, its description in lower case
// directly followed by its code (no separator, so a text may match across the joint). Built once
// over a snapshot; each filter is a plain `contains` over the keys, without accent folding
// ("açaí" finds "AÇAÍ", "acai" does not).

#include "core/store_list.h"
#include "mapClass/prods.h"

#include <QString>
#include <vector>

class ProdSearchIndex
{
public:
    ProdSearchIndex() = default;

    void build(RecordSnapshot<Prods> rows);
    // The products whose key contains `text` lower-cased, in the indexed order; all of them (the
    // snapshot itself) for an empty text.
    RecordSnapshot<Prods> filter(const QString &text) const;

    static QString keyOf(const Prods &prod) { return prod.descricao.toString().toLower() + prod.codProd.toString(); }
    RecordSnapshot<Prods> rows() const { return m_rows; }

private:
    RecordSnapshot<Prods> m_rows = std::make_shared<const RecordRows<Prods>>();
    std::vector<QString> m_keys;
};
