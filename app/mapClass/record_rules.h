#pragma once
// The four ways a server row's key is read into a record field, shared by every record so that
// each record only lists its keys. A key that breaks its rule throws platform::TypeError, which
// fails the whole read the row belongs to.
//
//   required  (R) a JSON string; anything else, a missing key included, fails
//   nullable  (N) a JSON string or null; a missing key gives null
//   orDefault (D) a JSON string; a missing key or null gives the default
//   anyText   (A) any JSON value as its text (a number keeps its own decimal text)
//
// A row comes either from the small JsonValue tree (local files, small replies) or straight from
// the parser (platform::JsonRow, the big lists). The rules are written once for both, so a record
// reads the same whichever way its row came.

#include "mapClass/text_field.h"
#include "platform/json.h"

#include <QString>
#include <QStringView>
#include <algorithm>
#include <concepts>
#include <exception>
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

// Throws the TypeError of a value that is not of the expected kind.
[[noreturn]] void mismatch(const QString &kindName, QStringView expected, QStringView key = {});
[[noreturn]] void mismatch(const platform::JsonValue &value, QStringView expected, QStringView key = {});

namespace detail {

template<typename Value>
QString kindOf(const Value *value)
{
    return value ? value->kindName() : QStringLiteral("Null");
}

} // namespace detail

// The row itself, which must be a JSON object.
const platform::JsonValue &row(const platform::JsonValue &value);
const platform::JsonRow &row(const platform::JsonRow &value);

template<typename Row>
QString required(const Row &row, QStringView key)
{
    const auto *value = row.find(key);
    if (!value || !value->isString())
        mismatch(detail::kindOf(value), u"String", key);
    return value->text();
}

template<typename Row>
NullableText nullable(const Row &row, QStringView key)
{
    const auto *value = row.find(key);
    if (!value || value->isNull())
        return std::nullopt;
    if (!value->isString())
        mismatch(value->kindName(), u"String?", key);
    return value->text();
}

template<typename Row>
QString orDefault(const Row &row, QStringView key, const QString &fallback = {})
{
    const auto *value = row.find(key);
    if (!value || value->isNull())
        return fallback;
    if (!value->isString())
        mismatch(value->kindName(), u"String?", key);
    return value->text();
}

// The value of `key`, or nullptr when it is missing or null (both count as missing).
template<typename Row>
auto present(const Row &row, QStringView key) -> decltype(row.find(key))
{
    const auto *value = row.find(key);
    return value && !value->isNull() ? value : nullptr;
}

// `absent` stands for a missing key and for null.
template<typename Row>
QString anyText(const Row &row, QStringView key, const QString &absent)
{
    const auto *value = row.find(key);
    return !value || value->isNull() ? absent : value->toText();
}

// The same rules for a key written as a literal (u"cod_prod"): its length is known when the code
// is compiled. A QStringView made from the array would look for its end on every call, which for
// the nine keys of 50,000 products costs more than finding the keys in the rows.
template<std::size_t N>
constexpr QStringView literalKey(const char16_t (&key)[N])
{
    return QStringView(key, qsizetype(N - 1));
}

template<typename Row, std::size_t N>
QString required(const Row &row, const char16_t (&key)[N])
{
    return required(row, literalKey(key));
}

template<typename Row, std::size_t N>
NullableText nullable(const Row &row, const char16_t (&key)[N])
{
    return nullable(row, literalKey(key));
}

template<typename Row, std::size_t N>
QString orDefault(const Row &row, const char16_t (&key)[N], const QString &fallback = {})
{
    return orDefault(row, literalKey(key), fallback);
}

template<typename Row, std::size_t N>
QString anyText(const Row &row, const char16_t (&key)[N], const QString &absent)
{
    return anyText(row, literalKey(key), absent);
}

// orDefault for a record of the big lists: the text is kept in `store` as UTF-8 (see TextField).
template<std::size_t N>
TextField orDefault(const platform::JsonRow &row, const char16_t (&key)[N], TextStore &store)
{
    const auto *value = row.findLiteral(literalKey(key));
    if (!value || value->isNull())
        return {};
    if (!value->isString())
        mismatch(value->kindName(), u"String?", literalKey(key));
    return TextField::inStore(store, value->utf8());
}

// A record whose texts are kept in its block's store (Record::fromJson(row, store)).
template<typename Record>
concept StoresTexts = requires(const platform::JsonRow &row, TextStore &store) {
    { Record::fromJson(row, store) } -> std::same_as<Record>;
};

// The records of a list read straight from the parser are made in blocks, each record pointing
// into its block and keeping it alive; texts the records keep as bytes live there too.
template<typename Record>
struct RecordBlock
{
    TextStore texts;
    std::vector<Record> records;
};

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

// The rows of a reply read straight from the parser, up to the first row that failed its rules.
template<typename Record>
struct RowsRead
{
    // The records of the rows before the first bad one (all of them when none failed).
    RecordList<Record> rows;
    // How many elements the array had (0 when the text was no array).
    std::size_t count = 0;
    // False when the text was JSON but no array.
    bool isArray = false;
    // The TypeError of the first bad row, or of a text that is no array; null when all were read.
    std::exception_ptr failure;

    void rethrowFailure() const
    {
        if (failure)
            std::rethrow_exception(failure);
    }
};

// The TypeError of a text that is JSON but no array of rows.
std::exception_ptr notAList(const QString &kindName);

// Reads the rows handed on by `walk` (a forEachRow over a text whose bytes are `document`) with
// Record::fromJson, stopping at the first row that breaks its record's rules.
template<typename Record, typename Walk, typename OnRecord>
RowsRead<Record> readRowsWith(const QByteArray &document, Walk &&walk, OnRecord &&onRecord)
{
    RowsRead<Record> out;
    // Records are made in blocks that grow up to a thousand records, each record pointing into
    // its block and keeping it alive: 50,000 products cost fifty allocations instead of 50,000.
    std::shared_ptr<RecordBlock<Record>> block;
    std::size_t nextBlock = 16;
    // Room for the rows a text of this size likely holds (rows of a list are alike), so that the
    // list is not copied over and over as it grows.
    out.rows.reserve(std::min<std::size_t>(std::size_t(document.size()) / 128, std::size_t(1) << 20));
    const platform::JsonRowsVisit visit = walk([&](const platform::JsonRow &element) {
        // The block is there before the row is read: a record that stores its texts keeps them in
        // the block it goes into.
        if (!block || block->records.size() == block->records.capacity()) {
            block = std::make_shared<RecordBlock<Record>>();
            if constexpr (StoresTexts<Record>)
                block->texts = TextStore(document);
            block->records.reserve(nextBlock);
            nextBlock = std::min<std::size_t>(nextBlock * 2, 1024);
        }
        if constexpr (StoresTexts<Record>)
            block->records.push_back(Record::fromJson(element, block->texts));
        else
            block->records.push_back(Record::fromJson(element));
        out.rows.push_back(std::shared_ptr<const Record>(block, &block->records.back()));
        onRecord(block->records.back());
    });
    out.count = visit.count;
    out.isArray = visit.isArray;
    out.failure = visit.isArray ? visit.failure : notAList(visit.kindName);
    return out;
}

// Reads the elements of a JSON array in order with Record::fromJson, stopping at the first row
// that breaks its record's rules. For the lists that keep the rows read before a bad row; the
// failure is handed back for the caller to pass on. Text that is not JSON throws FormatError
// before anything was read, wherever its fault lies.
template<typename Record, typename OnRecord>
RowsRead<Record> readRows(const platform::JsonBytes &json, OnRecord &&onRecord)
{
    return readRowsWith<Record>(
        json.bytes(), [&json](const auto &visit) { return platform::forEachRow(json, visit); }, std::forward<OnRecord>(onRecord));
}

// The same for a flat list scanned before.
template<typename Record, typename OnRecord>
RowsRead<Record> readRows(const platform::FlatJsonRows &rows, OnRecord &&onRecord)
{
    return readRowsWith<Record>(
        rows.bytes().bytes(), [&rows](const auto &visit) { return rows.forEachRow(visit); }, std::forward<OnRecord>(onRecord));
}

template<typename Record>
RowsRead<Record> readRows(const platform::JsonBytes &json)
{
    return readRows<Record>(json, [](const Record &) {});
}

// Reads every element of a JSON array straight from the parser. One bad row fails it all.
template<typename Record>
RecordList<Record> readAll(const platform::JsonBytes &json)
{
    RowsRead<Record> read = readRows<Record>(json);
    read.rethrowFailure();
    return std::move(read.rows);
}

} // namespace rules
