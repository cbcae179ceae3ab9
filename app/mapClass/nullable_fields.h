#pragma once
// Records whose every key is "text or null" (the store's configuration row, the employee) are
// read and written back through one table of keys, so the key order of the table is the order of
// the fields and of the JSON they give back.

#include "mapClass/record_rules.h"

#include <array>
#include <nlohmann/json.hpp>

template<typename Record>
struct NullableField
{
    QStringView key;
    NullableText Record::*member;
};

template<typename Record, typename Row, std::size_t N>
Record readNullableFields(const Row &value, const std::array<NullableField<Record>, N> &fields)
{
    const auto &row = rules::row(value);
    Record record;
    for (const auto &field : fields)
        record.*(field.member) = rules::nullable(row, field.key);
    return record;
}

template<typename Record, std::size_t N>
nlohmann::ordered_json writeNullableFields(const Record &record, const std::array<NullableField<Record>, N> &fields)
{
    auto out = nlohmann::ordered_json::object();
    for (const auto &field : fields) {
        const NullableText &text = record.*(field.member);
        const std::string key = field.key.toString().toStdString();
        if (text)
            out[key] = text->toStdString();
        else
            out[key] = nullptr;
    }
    return out;
}
