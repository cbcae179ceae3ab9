/*
 * Builds an ImpressoraDisponivel from one listing map by turning its "type" value into text.
 */
#include "core/services/impressora_disponivel.h"

namespace {

QString textForm(const engine::Value &value)
{
    using Type = engine::Value::Type;
    switch (value.type()) {
    case Type::Null:
        return {};
    case Type::String:
        return value.toString();
    case Type::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Int32:
    case Type::Int64:
        return QString::number(value.toInt64());
    case Type::Double:
        // Seventeen significant digits give the double back exactly: 0.1 prints as
        // 0.10000000000000001.
        return QString::number(value.toDouble(), 'g', 17);
    case Type::List:
    case Type::Map:
        // Containers give a placeholder and never their contents, so such a type names no printer
        // kind.
        return value.isList() ? QStringLiteral("[...]") : QStringLiteral("{...}");
    default:
        return QStringLiteral("[...]");
    }
}

} // namespace

ImpressoraDisponivel ImpressoraDisponivel::fromMap(const engine::ValueMap &map)
{
    return ImpressoraDisponivel{textForm(map.value(QStringLiteral("type")))};
}
