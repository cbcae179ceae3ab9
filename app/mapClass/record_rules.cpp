#include "mapClass/record_rules.h"

#include "platform/errors.h"

using platform::JsonValue;

namespace rules {

namespace {

const JsonValue kNull;

const JsonValue &valueOf(const JsonValue &row, QStringView key)
{
    const JsonValue *found = row.find(key);
    return found ? *found : kNull;
}

} // namespace

void mismatch(const JsonValue &value, QStringView expected, QStringView key)
{
    QString message = QStringLiteral("type '%1' is not a subtype of type '%2'").arg(value.kindName(), expected);
    if (!key.isEmpty())
        message += QStringLiteral(" (chave \"%1\")").arg(key);
    throw platform::TypeError(message);
}

const JsonValue &row(const JsonValue &value)
{
    if (!value.isObject())
        mismatch(value, u"Map<String, dynamic>");
    return value;
}

const JsonValue::Array &rows(const JsonValue &value)
{
    if (!value.isArray())
        mismatch(value, u"List<dynamic>");
    return value.items();
}

QString required(const JsonValue &row, QStringView key)
{
    const JsonValue &value = valueOf(row, key);
    if (!value.isString())
        mismatch(value, u"String", key);
    return value.text();
}

NullableText nullable(const JsonValue &row, QStringView key)
{
    const JsonValue &value = valueOf(row, key);
    if (value.isNull())
        return std::nullopt;
    if (!value.isString())
        mismatch(value, u"String?", key);
    return value.text();
}

QString orDefault(const JsonValue &row, QStringView key, const QString &fallback)
{
    const JsonValue &value = valueOf(row, key);
    if (value.isNull())
        return fallback;
    if (!value.isString())
        mismatch(value, u"String?", key);
    return value.text();
}

const JsonValue *present(const JsonValue &row, QStringView key)
{
    const JsonValue *value = row.find(key);
    return value && !value->isNull() ? value : nullptr;
}

QString anyText(const JsonValue &row, QStringView key, const QString &absent)
{
    const JsonValue &value = valueOf(row, key);
    return value.isNull() ? absent : value.toText();
}

} // namespace rules
