#pragma once
// Reading JSON, two ways. A small read-only tree (JsonValue) for local files and small replies;
// and a row reader (forEachRow) that walks a reply's array of rows straight from the parser's
// buffers, so that a list of 50,000 products becomes records without a tree of QStrings in
// between. Both keep a number's exact text (a document id such as 20240115000123 must not turn
// into 2.02401e+13) and the order of an object's keys. Writing goes through
// nlohmann::ordered_json, which keeps the key order that request bodies and files need.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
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
    JsonValue(const JsonValue &other) = default;
    JsonValue(JsonValue &&other) noexcept = default;
    // Safe when `other` lives inside this value (v = v.items().front()): the source is copied
    // before this value lets go of the array or object that holds it.
    JsonValue &operator=(const JsonValue &other);
    JsonValue &operator=(JsonValue &&other) noexcept;
    ~JsonValue() = default;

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

    void swap(JsonValue &other) noexcept;

private:
    Type m_type = Type::Null;
    bool m_bool = false;
    QString m_text;
    std::shared_ptr<const Array> m_array;
    std::shared_ptr<const Object> m_object;
};

// UTF-8 JSON text, with the spare bytes past its end that the parser reads ahead into. Made from
// a QByteArray without a copy when the array already has that room.
class JsonBytes
{
public:
    explicit JsonBytes(QByteArray utf8);
    // Bytes not yet checked to be UTF-8. The parser checks every text as it starts reading (it
    // always does), so a second pass over megabytes is saved; bytes that are not UTF-8 are read
    // instead as `repair` makes them (a reply's decoder, with its replacement characters).
    using Repair = QByteArray (*)(const QByteArray &bytes);
    JsonBytes(QByteArray bytes, Repair repair);
    const char *data() const { return m_bytes.constData(); }
    std::size_t size() const { return std::size_t(m_bytes.size()); }
    std::size_t capacity() const { return std::size_t(m_bytes.capacity()); }
    bool canRepair() const { return m_repair != nullptr; }
    const QByteArray &bytes() const { return m_bytes; }
    JsonBytes repaired() const { return JsonBytes(m_repair(m_bytes)); }

private:
    QByteArray m_bytes;
    Repair m_repair = nullptr;
};

// Parses UTF-8 JSON text. Throws FormatError when the text is not one complete JSON value.
JsonValue parseJson(const JsonBytes &utf8);
JsonValue parseJson(const QByteArray &utf8);
JsonValue parseJson(const QString &text);

class JsonRow;
class JsonTextArena;

// One value of a row met by forEachRow. Strings and numbers are views into the reply's text or the
// parser's buffers, valid only while the rows are being walked; the QString accessors give texts
// that live on their own.
class JsonRowValue
{
public:
    using Type = JsonValue::Type;

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isString() const { return m_type == Type::String; }
    bool isNumber() const { return m_type == Type::Number; }
    // A string's value or a number's own text, as UTF-8; empty for other kinds.
    std::string_view utf8() const { return m_utf8; }
    // The same as JsonValue's text(), toText() and kindName() give for this value.
    QString text() const;
    QString toText() const;
    QString kindName() const;

private:
    friend class JsonRowReader;
    Type m_type = Type::Null;
    bool m_bool = false;
    std::uint32_t m_position = 0;         // the member's place in its row
    std::string_view m_utf8;
    const JsonRow *m_row = nullptr;       // whose texts it shares
    const JsonValue *m_nested = nullptr; // arrays and objects inside a row, which are rare
};

// One element of the array forEachRow walks: normally an object whose members are looked up by
// key (the first member of that name, as JsonValue::find), otherwise a value of another kind.
class JsonRow
{
public:
    JsonRow();
    ~JsonRow();
    JsonRow(const JsonRow &) = delete;
    JsonRow &operator=(const JsonRow &) = delete;

    bool isObject() const { return m_isObject; }
    // The kind's name of the element itself, for the type error of a row that is no object.
    QString kindName() const;
    // The member named `key`, or nullptr when absent (or when the row is no object).
    const JsonRowValue *find(QStringView key) const;
    // The same for a key written as a string literal, which stays at one address: while the rows
    // keep their keys, the look-up is known by that address without comparing the key's text.
    inline const JsonRowValue *findLiteral(QStringView key) const;
    bool contains(QStringView key) const { return find(key) != nullptr; }

private:
    friend class JsonRowReader;
    struct Member
    {
        std::string_view key;
        JsonRowValue value;
    };
    // Where each key looked up in the previous row was found (-1: absent), by the order of the
    // look-ups. Rows of a list share their keys, and a record looks its keys up in the same
    // order every row, so while the keys stay those of the row before, a look-up is one compare.
    struct Lookup
    {
        QString key;
        int index = -1;
        const char16_t *literal = nullptr; // the literal's address, for findLiteral
    };
    int lookUp(QStringView key, const char16_t *literal) const;
    int scan(QStringView key) const;

    // Texts already made for a member's place in the rows: a list repeats a few values (units,
    // departments, category names) across thousands of rows, and those share one QString
    // instead of allocating each time. A place whose values keep changing stops looking. Each
    // text has one slot, chosen by a cheap hash of its bytes, so a look-up is one comparison.
    struct TextCache
    {
        static constexpr std::size_t kSize = 64; // a power of two
        std::array<std::pair<std::string_view, QString>, kSize> entries;
        std::size_t hits = 0;
        std::size_t misses = 0;
        bool off = false;
    };
    friend class JsonRowValue;
    QString textAt(std::uint32_t position, std::string_view utf8) const;

    bool m_isObject = false;
    std::vector<Member> m_members;
    std::vector<Member> m_previous; // the row before, to tell whether its look-ups still hold
    std::vector<std::unique_ptr<JsonValue>> m_nested;
    const JsonValue *m_element = nullptr; // the element, when it is no object
    mutable std::vector<Lookup> m_lookups;
    mutable std::size_t m_lookupCount = 0;
    mutable std::vector<TextCache> m_texts;
    std::unique_ptr<JsonTextArena> m_arena;
    // The document being walked, and the first backslash at or after the last place asked about.
    // Rows are read in the document's order, so telling which texts hold escapes costs one pass
    // over the text instead of a search per key and value.
    bool hasEscape(const char *begin, const char *end);
    static bool endsMember(std::string_view token);
    const char *m_docBegin = nullptr;
    const char *m_docEnd = nullptr;
    const char *m_nextEscape = nullptr;
};

const JsonRowValue *JsonRow::findLiteral(QStringView key) const
{
    // Found by the literal's address while the rows keep their keys: one comparison, no call.
    const std::size_t call = m_lookupCount;
    if (call < m_lookups.size()) {
        const Lookup &lookup = m_lookups[call];
        if (lookup.literal == key.utf16() && lookup.key.size() == key.size()) {
            ++m_lookupCount;
            return lookup.index < 0 ? nullptr : &m_members[std::size_t(lookup.index)].value;
        }
    }
    const int index = lookUp(key, key.utf16());
    return index < 0 ? nullptr : &m_members[std::size_t(index)].value;
}

// What forEachRow saw: whether the text was an array, the kind's name when it was not, how many
// elements it had, and what the visitor threw at the first row it failed on.
struct JsonRowsVisit
{
    bool isArray = false;
    QString kindName;
    std::size_t count = 0;
    std::exception_ptr failure;
};

// Walks the elements of a JSON array in order and hands each to `visit`. Once `visit` has thrown,
// the rest is only checked, so text that is not JSON throws FormatError wherever its fault lies
// (nothing read counts then), and the first failure of `visit` comes back in the result.
JsonRowsVisit forEachRow(const JsonBytes &utf8, const std::function<void(const JsonRow &)> &visit);

class FlatRows;

// A list whose rows are all flat objects (keys without escapes; values that are texts without
// escapes, plain numbers, true, false or null), scanned once and kept with its text: the kinds of
// its values can be checked at once and its rows handed on later, without a second scan. The big
// lists of the start-up are such lists.
class FlatJsonRows
{
public:
    // Nothing when `utf8` is not such a list (a fault, escapes, nested values...): forEachRow
    // reads any text.
    static std::optional<FlatJsonRows> scan(const JsonBytes &utf8);

    std::size_t rowCount() const;
    // Calls `check` for each field, row by row (its row, key, kind and text: a number's own
    // text); stops at the first false and gives false then.
    using FieldCheck = std::function<bool(std::size_t row, std::string_view key, JsonValue::Type type, std::string_view utf8)>;
    bool everyField(const FieldCheck &check) const;
    // Hands the rows on as forEachRow does with the same text.
    JsonRowsVisit forEachRow(const std::function<void(const JsonRow &)> &visit) const;
    const JsonBytes &bytes() const { return m_bytes; }

private:
    FlatJsonRows(JsonBytes bytes, std::shared_ptr<const FlatRows> rows);
    JsonBytes m_bytes;
    std::shared_ptr<const FlatRows> m_rows;
};

// Compact JSON (no spaces, no line breaks), keys in insertion order, UTF-8.
QByteArray toCompactJson(const nlohmann::ordered_json &value);
QString toCompactJsonText(const nlohmann::ordered_json &value);

// UTF-8 std::string <-> QString for building bodies.
inline std::string utf8(const QString &text)
{
    return text.toStdString();
}

} // namespace platform
