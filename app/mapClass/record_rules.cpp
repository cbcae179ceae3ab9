/*
 * Throws the TypeErrors of the row rules and checks that a row or a list has the JSON kind it must
 * have.
 */
#include "mapClass/record_rules.h"

#include "platform/errors.h"

using platform::JsonValue;

namespace rules {

void mismatch(const QString &kindName, QStringView expected, QStringView key)
{
    // With key "COD_OBS" and expected "String", the message ends with (chave "COD_OBS"); with no
    // key, that suffix is left out.
    QString message = QStringLiteral("type '%1' is not a subtype of type '%2'").arg(kindName, expected);
    if (!key.isEmpty())
        message += QStringLiteral(" (chave \"%1\")").arg(key);
    throw platform::TypeError(message);
}

void mismatch(const JsonValue &value, QStringView expected, QStringView key)
{
    mismatch(value.kindName(), expected, key);
}

const JsonValue &row(const JsonValue &value)
{
    if (!value.isObject())
        mismatch(value, u"Map<String, dynamic>");
    return value;
}

const platform::JsonRow &row(const platform::JsonRow &value)
{
    if (!value.isObject())
        mismatch(value.kindName(), u"Map<String, dynamic>");
    return value;
}

const JsonValue::Array &rows(const JsonValue &value)
{
    if (!value.isArray())
        mismatch(value, u"List<dynamic>");
    return value.items();
}

// Throws and catches at once, so the error comes back as an exception_ptr that readRowsWith stores
// in RowsRead::failure.
std::exception_ptr notAList(const QString &kindName)
{
    try {
        mismatch(kindName, u"List<dynamic>");
    } catch (...) {
        return std::current_exception();
    }
}

} // namespace rules
