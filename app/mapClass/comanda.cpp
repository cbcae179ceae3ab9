#include "mapClass/comanda.h"

namespace {

const QString kAbsent = QStringLiteral("null");

QString totalOf(const platform::JsonValue &row)
{
    for (QStringView key : {u"VLR_TOTAL", u"vlr_preco_total", u"Total"}) {
        const platform::JsonValue *value = row.find(key);
        if (value && !value->isNull())
            return value->toText();
    }
    return QStringLiteral("0");
}

} // namespace

Comanda Comanda::fromJson(const platform::JsonValue &value)
{
    const platform::JsonValue &row = rules::row(value);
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
