/*
 * Parses JSON text with simdjson's DOM parser and copies the result into an nlohmann ordered_json.
 * The copy recurses through arrays and objects, inserting keys in the order they are read.
 */
#include "jsonread.h"

#include <simdjson.h>

namespace storesim {

namespace {

Json convert(simdjson::dom::element element)
{
    using Type = simdjson::dom::element_type;
    switch (element.type()) {
    case Type::ARRAY: {
        Json array = Json::array();
        for (simdjson::dom::element child : simdjson::dom::array(element))
            array.push_back(convert(child));
        return array;
    }
    case Type::OBJECT: {
        Json object = Json::object();
        for (simdjson::dom::key_value_pair field : simdjson::dom::object(element))
            object[std::string(field.key)] = convert(field.value);
        return object;
    }
    // Integers keep simdjson's split into signed and unsigned 64-bit values. A number above the
    // int64 range therefore still arrives as an integer, not as a double.
    case Type::INT64:
        return int64_t(element);
    case Type::UINT64:
        return uint64_t(element);
    case Type::DOUBLE:
        return double(element);
    case Type::STRING:
        return std::string(std::string_view(element));
    case Type::BOOL:
        return bool(element);
    case Type::NULL_VALUE:
        return nullptr;
    }
    // This is reached only for a type the switch does not list, and it yields null.
    return nullptr;
}

} // namespace

std::optional<Json> readJson(std::string_view text, std::string *error)
{
    // A fresh parser is made on each call. Every string is copied into std::string, so the
    // returned Json does not depend on the parser or on the input text.
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    // The parser copies into a padded buffer of its own: our inputs are not padded.
    const auto code = parser.parse(text.data(), text.size(), true).get(root);
    if (code != simdjson::SUCCESS) {
        if (error)
            *error = simdjson::error_message(code);
        return std::nullopt;
    }
    return convert(root);
}

} // namespace storesim
