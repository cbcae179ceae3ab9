#pragma once
// A read-only JSON tree for server replies and local files. Numbers keep the exact text they were
// written with (a document id such as 20240115000123 must not turn into 2.02401e+13), and objects
// keep their keys in the order they arrived. Writing goes through nlohmann::ordered_json, which
// keeps the key order that request bodies and files need.

#include <QByteArray>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace platform {

class JsonValue
{
public:
    enum class Type { Null, Bool, Number, String, Array, Object };
    using Array = std::vector<JsonValue>;
    using Member = std::pair<QString, JsonValue>;
    using Object = std::vector<Member>;

    JsonValue() = default;
    static JsonValue null() { return {}; }
    static JsonValue boolean(bool value);
    static JsonValue number(QString text);
    static JsonValue string(QString text);
    static JsonValue array(Array items);
    static JsonValue object(Object members);

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isBool() const { return m_type == Type::Bool; }
    bool isNumber() const { return m_type == Type::Number; }
    bool isString() const { return m_type == Type::String; }
    bool isArray() const { return m_type == Type::Array; }
    bool isObject() const { return m_type == Type::Object; }

    bool toBool() const { return m_bool; }
    // The string's value, or a number's own text; empty for other kinds.
    const QString &text() const { return m_text; }
    double toDouble() const;

    // Elements of an array (empty for other kinds).
    const Array &items() const;
    // Members of an object in arrival order (empty for other kinds).
    const Object &members() const;
    // The member named `key`, or nullptr when absent or when this is no object.
    const JsonValue *find(QStringView key) const;
    bool contains(QStringView key) const { return find(key) != nullptr; }

    // "any value as text": a string's value, a number's own decimal text, true/false, or compact JSON
    // for arrays and objects. Null gives "null".
    QString toText() const;

    // The kind's name for type-error messages ("String", "int", "double", "bool", "Null", "List", "Map").
    QString kindName() const;

    nlohmann::ordered_json toNlohmann() const;

private:
    Type m_type = Type::Null;
    bool m_bool = false;
    QString m_text;
    std::shared_ptr<const Array> m_array;
    std::shared_ptr<const Object> m_object;
};

// Parses UTF-8 JSON text. Throws FormatError when the text is not one complete JSON value.
JsonValue parseJson(const QByteArray &utf8);
JsonValue parseJson(const QString &text);

// Compact JSON (no spaces, no line breaks), keys in insertion order, UTF-8.
QByteArray toCompactJson(const nlohmann::ordered_json &value);
QString toCompactJsonText(const nlohmann::ordered_json &value);

// UTF-8 std::string <-> QString for building bodies.
inline std::string utf8(const QString &text)
{
    return text.toStdString();
}

} // namespace platform
