#pragma once
// The four ways a server row's key is read into a record field, shared by every record so that
// each record only lists its keys. A key that breaks its rule throws platform::TypeError, which
// fails the whole read the row belongs to.
//
//   required  (R) a JSON string; anything else, a missing key included, fails
//   nullable  (N) a JSON string or null; a missing key gives null
//   orDefault (D) a JSON string; a missing key or null gives the default
//   anyText   (A) any JSON value as its text (a number keeps its own decimal text)

#include "platform/json.h"

#include <QString>
#include <QStringView>
#include <memory>
#include <optional>
#include <vector>

// A text field that may hold null.
using NullableText = std::optional<QString>;

// Records are shared between the lists and the screens that show them.
template<typename Record>
using RecordList = std::vector<std::shared_ptr<const Record>>;
template<typename Record>
using SharedList = std::shared_ptr<RecordList<Record>>;

namespace rules {

// The row itself, which must be a JSON object.
const platform::JsonValue &row(const platform::JsonValue &value);

QString required(const platform::JsonValue &row, QStringView key);
NullableText nullable(const platform::JsonValue &row, QStringView key);
QString orDefault(const platform::JsonValue &row, QStringView key, const QString &fallback = {});
// The value of `key`, or nullptr when it is missing or null (both count as missing).
const platform::JsonValue *present(const platform::JsonValue &row, QStringView key);
// `absent` stands for a missing key and for null.
QString anyText(const platform::JsonValue &row, QStringView key, const QString &absent);

// Throws the TypeError of a value that is not of the expected kind.
[[noreturn]] void mismatch(const platform::JsonValue &value, QStringView expected, QStringView key = {});

// The value's elements, when it is a JSON array; a TypeError otherwise.
const platform::JsonValue::Array &rows(const platform::JsonValue &value);

// Reads every element of a JSON array with Record::fromJson, in order. One bad row fails it all.
template<typename Record>
RecordList<Record> readAll(const platform::JsonValue &value)
{
    const auto &elements = rows(value);
    RecordList<Record> out;
    out.reserve(elements.size());
    for (const auto &element : elements)
        out.push_back(std::make_shared<const Record>(Record::fromJson(element)));
    return out;
}

} // namespace rules
