#include "platform/json.h"

#include "platform/errors.h"

#include <simdjson.h>

namespace platform {

namespace {

const JsonValue::Array kNoItems;
const JsonValue::Object kNoMembers;

QString fromView(std::string_view view)
{
    return QString::fromUtf8(view.data(), qsizetype(view.size()));
}

std::string_view unwrap(std::string_view view)
{
    return view;
}

std::string_view unwrap(simdjson::simdjson_result<std::string_view> result)
{
    std::string_view view;
    if (std::move(result).get(view))
        return {};
    return view;
}

[[noreturn]] void fail(simdjson::error_code code)
{
    throw FormatError(QStringLiteral("JSON inválido: %1").arg(QString::fromUtf8(simdjson::error_message(code))));
}

template<typename Source>
JsonValue build(Source &source, int depth);

template<typename Source>
JsonValue buildArray(Source &source, int depth)
{
    simdjson::ondemand::array array;
    if (auto error = source.get_array().get(array))
        fail(error);
    JsonValue::Array items;
    for (auto element : array) {
        simdjson::ondemand::value value;
        if (auto error = element.get(value))
            fail(error);
        items.push_back(build(value, depth + 1));
    }
    return JsonValue::array(std::move(items));
}

template<typename Source>
JsonValue buildObject(Source &source, int depth)
{
    simdjson::ondemand::object object;
    if (auto error = source.get_object().get(object))
        fail(error);
    JsonValue::Object members;
    for (auto field : object) {
        std::string_view key;
        if (auto error = field.unescaped_key().get(key))
            fail(error);
        QString name = fromView(key);
        simdjson::ondemand::value value;
        if (auto error = field.value().get(value))
            fail(error);
        members.emplace_back(std::move(name), build(value, depth + 1));
    }
    return JsonValue::object(std::move(members));
}

template<typename Source>
JsonValue build(Source &source, int depth)
{
    if (depth > 512)
        throw FormatError(QStringLiteral("JSON inválido: aninhamento profundo demais"));
    simdjson::ondemand::json_type type;
    if (auto error = source.type().get(type))
        fail(error);
    switch (type) {
    case simdjson::ondemand::json_type::array:
        return buildArray(source, depth);
    case simdjson::ondemand::json_type::object:
        return buildObject(source, depth);
    case simdjson::ondemand::json_type::string: {
        std::string_view text;
        if (auto error = source.get_string().get(text))
            fail(error);
        return JsonValue::string(fromView(text));
    }
    case simdjson::ondemand::json_type::number: {
        // Validate the number, then keep the text it was written with.
        std::string_view raw = unwrap(source.raw_json_token());
        double ignored;
        if (auto error = source.get_double().get(ignored))
            fail(error);
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\n' || raw.back() == '\r' || raw.back() == '\t'))
            raw.remove_suffix(1);
        return JsonValue::number(fromView(raw));
    }
    case simdjson::ondemand::json_type::boolean: {
        bool value;
        if (auto error = source.get_bool().get(value))
            fail(error);
        return JsonValue::boolean(value);
    }
    case simdjson::ondemand::json_type::null: {
        bool isNull = false;
        if (auto error = source.is_null().get(isNull))
            fail(error);
        if (!isNull)
            fail(simdjson::N_ATOM_ERROR);
        return {};
    }
    }
    fail(simdjson::TAPE_ERROR);
}

} // namespace

JsonValue JsonValue::boolean(bool value)
{
    JsonValue v;
    v.m_type = Type::Bool;
    v.m_bool = value;
    return v;
}

JsonValue JsonValue::number(QString text)
{
    JsonValue v;
    v.m_type = Type::Number;
    v.m_text = std::move(text);
    return v;
}

JsonValue JsonValue::string(QString text)
{
    JsonValue v;
    v.m_type = Type::String;
    v.m_text = std::move(text);
    return v;
}

JsonValue JsonValue::array(Array items)
{
    JsonValue v;
    v.m_type = Type::Array;
    v.m_array = std::make_shared<const Array>(std::move(items));
    return v;
}

JsonValue JsonValue::object(Object members)
{
    JsonValue v;
    v.m_type = Type::Object;
    v.m_object = std::make_shared<const Object>(std::move(members));
    return v;
}

double JsonValue::toDouble() const
{
    return m_type == Type::Number ? m_text.toDouble() : 0.0;
}

const JsonValue::Array &JsonValue::items() const
{
    return m_array ? *m_array : kNoItems;
}

const JsonValue::Object &JsonValue::members() const
{
    return m_object ? *m_object : kNoMembers;
}

const JsonValue *JsonValue::find(QStringView key) const
{
    if (!m_object)
        return nullptr;
    for (const auto &member : *m_object) {
        if (member.first == key)
            return &member.second;
    }
    return nullptr;
}

QString JsonValue::toText() const
{
    switch (m_type) {
    case Type::Null:
        return QStringLiteral("null");
    case Type::Bool:
        return m_bool ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Number:
    case Type::String:
        return m_text;
    case Type::Array:
    case Type::Object:
        return toCompactJsonText(toNlohmann());
    }
    return {};
}

QString JsonValue::kindName() const
{
    switch (m_type) {
    case Type::Null:
        return QStringLiteral("Null");
    case Type::Bool:
        return QStringLiteral("bool");
    case Type::Number:
        return m_text.contains(QLatin1Char('.')) || m_text.contains(QLatin1Char('e')) || m_text.contains(QLatin1Char('E'))
            ? QStringLiteral("double")
            : QStringLiteral("int");
    case Type::String:
        return QStringLiteral("String");
    case Type::Array:
        return QStringLiteral("List");
    case Type::Object:
        return QStringLiteral("Map");
    }
    return {};
}

nlohmann::ordered_json JsonValue::toNlohmann() const
{
    switch (m_type) {
    case Type::Null:
        return nullptr;
    case Type::Bool:
        return m_bool;
    case Type::Number:
        return nlohmann::ordered_json::parse(m_text.toStdString());
    case Type::String:
        return m_text.toStdString();
    case Type::Array: {
        auto out = nlohmann::ordered_json::array();
        for (const auto &item : items())
            out.push_back(item.toNlohmann());
        return out;
    }
    case Type::Object: {
        auto out = nlohmann::ordered_json::object();
        for (const auto &member : members())
            out[member.first.toStdString()] = member.second.toNlohmann();
        return out;
    }
    }
    return nullptr;
}

JsonValue parseJson(const QByteArray &utf8)
{
    simdjson::ondemand::parser parser;
    simdjson::padded_string padded(utf8.constData(), size_t(utf8.size()));
    simdjson::ondemand::document document;
    if (auto error = parser.iterate(padded).get(document))
        fail(error);
    JsonValue value = build(document, 0);
    const auto location = document.current_location();
    if (location.error() != simdjson::OUT_OF_BOUNDS)
        throw FormatError(QStringLiteral("JSON inválido: conteúdo depois do valor"));
    return value;
}

JsonValue parseJson(const QString &text)
{
    return parseJson(text.toUtf8());
}

QByteArray toCompactJson(const nlohmann::ordered_json &value)
{
    const std::string text = value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString toCompactJsonText(const nlohmann::ordered_json &value)
{
    return QString::fromUtf8(toCompactJson(value));
}

} // namespace platform
