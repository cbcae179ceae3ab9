/*
 * Reads an open comanda from either JSON form. Most keys are read as text in any JSON kind, and
 * the total is looked up under three key spellings.
 */
#include "mapClass/comanda.h"

namespace {

// The text each anyText read gets when its key is absent.
const QString kAbsent = QStringLiteral("null");

template<typename Row>
QString totalOf(const Row &row)
{
    // Keys are tried in this order. A row with VLR_TOTAL null and Total present gives Total's
    // text; a row with none of the three gives "0".
    for (QStringView key : {u"VLR_TOTAL", u"vlr_preco_total", u"Total"}) {
        const auto *value = row.find(key);
        if (value && !value->isNull())
            return value->toText();
    }
    return QStringLiteral("0");
}

template<typename Row>
Comanda readComanda(const Row &value)
{
    const auto &row = rules::row(value);
    // Only mesa uses orDefault, with "0" as its default. The rest use anyText with kAbsent.
    return Comanda{
        .documento = rules::anyText(row, u"DOCUMENTO", kAbsent),
        .numComanda = rules::anyText(row, u"NUM_COMANDA", kAbsent),
        .data = rules::anyText(row, u"DATA", kAbsent),
        .hora = rules::anyText(row, u"HORA", kAbsent),
        .qtdeItens = rules::anyText(row, u"QtdeItens", kAbsent),
        .vlrTotal = totalOf(row),
        .mesa = rules::orDefault(row, u"MESA", QStringLiteral("0")),
        .contato = rules::anyText(row, u"CONTATO", kAbsent),
    };
}

} // namespace

Comanda Comanda::fromJson(const platform::JsonValue &value)
{
    return readComanda(value);
}

Comanda Comanda::fromJson(const platform::JsonRow &row)
{
    return readComanda(row);
}
