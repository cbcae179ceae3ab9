#include "platform/json.h"

#include "platform/errors.h"

#include <QStringDecoder>
#include <cstring>
#include <limits>
#include <utility>
#include <simdjson.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

bool looksFractional(QStringView text)
{
    return text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('e')) || text.contains(QLatin1Char('E'));
}

bool looksFractional(std::string_view text)
{
    return text.find_first_of(".eE") != std::string_view::npos;
}

// A number's own text, without the blanks the tokenizer leaves after it.
std::string_view trimmed(std::string_view raw)
{
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\n' || raw.back() == '\r' || raw.back() == '\t'))
        raw.remove_suffix(1);
    return raw;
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
        const std::string_view raw = trimmed(unwrap(source.raw_json_token()));
        double ignored;
        if (auto error = source.get_double().get(ignored))
            fail(error);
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

JsonValue &JsonValue::operator=(const JsonValue &other)
{
    // Copy first: `other` may be an element of this value's own array or object, which the
    // assignment releases.
    JsonValue copy(other);
    swap(copy);
    return *this;
}

JsonValue &JsonValue::operator=(JsonValue &&other) noexcept
{
    JsonValue taken(std::move(other));
    swap(taken);
    return *this;
}

void JsonValue::swap(JsonValue &other) noexcept
{
    std::swap(m_type, other.m_type);
    std::swap(m_bool, other.m_bool);
    m_text.swap(other.m_text);
    m_array.swap(other.m_array);
    m_object.swap(other.m_object);
}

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
        return looksFractional(QStringView(m_text)) ? QStringLiteral("double") : QStringLiteral("int");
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

namespace {

// The parser reads up to this many bytes past the end of the text.
constexpr std::size_t kPadding = simdjson::SIMDJSON_PADDING;
// HttpClient reads reply bodies with this much room to spare (kJsonReadAhead there).
static_assert(kPadding <= 64);

simdjson::padded_string_view paddedView(const JsonBytes &utf8)
{
    return simdjson::padded_string_view(utf8.data(), utf8.size(), utf8.capacity());
}

template<typename Document>
void expectEnd(Document &document)
{
    const auto location = document.current_location();
    if (location.error() != simdjson::OUT_OF_BOUNDS)
        throw FormatError(QStringLiteral("JSON inválido: conteúdo depois do valor"));
}

} // namespace

JsonBytes::JsonBytes(QByteArray utf8)
    : m_bytes(std::move(utf8))
{
    if (std::size_t(m_bytes.capacity() - m_bytes.size()) < kPadding)
        m_bytes.reserve(m_bytes.size() + qsizetype(kPadding));
}

JsonBytes::JsonBytes(QByteArray bytes, Repair repair)
    : JsonBytes(std::move(bytes))
{
    m_repair = repair;
}

JsonValue parseJson(const JsonBytes &utf8)
{
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document;
    if (auto error = parser.iterate(paddedView(utf8)).get(document)) {
        if (error == simdjson::UTF8_ERROR && utf8.canRepair())
            return parseJson(utf8.repaired());
        fail(error);
    }
    JsonValue value = build(document, 0);
    expectEnd(document);
    return value;
}

JsonValue parseJson(const QByteArray &utf8)
{
    return parseJson(JsonBytes(utf8));
}

JsonValue parseJson(const QString &text)
{
    return parseJson(JsonBytes(text.toUtf8()));
}

QString JsonRowValue::text() const
{
    if (m_type != Type::String && m_type != Type::Number)
        return {};
    return m_row ? m_row->textAt(m_position, m_utf8) : fromView(m_utf8);
}

QString JsonRowValue::toText() const
{
    switch (m_type) {
    case Type::Null:
        return QStringLiteral("null");
    case Type::Bool:
        return m_bool ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Number:
    case Type::String:
        return text();
    case Type::Array:
    case Type::Object:
        return m_nested ? m_nested->toText() : QString();
    }
    return {};
}

QString JsonRowValue::kindName() const
{
    switch (m_type) {
    case Type::Null:
        return QStringLiteral("Null");
    case Type::Bool:
        return QStringLiteral("bool");
    case Type::Number:
        return looksFractional(m_utf8) ? QStringLiteral("double") : QStringLiteral("int");
    case Type::String:
        return QStringLiteral("String");
    case Type::Array:
    case Type::Object:
        return m_nested ? m_nested->kindName() : QString();
    }
    return {};
}

QString JsonRow::kindName() const
{
    return m_isObject ? QStringLiteral("Map") : m_element ? m_element->kindName() : QString();
}

namespace {

// Keys are compared without decoding the row's UTF-8: an ASCII key byte by byte, any other
// through a decoded copy.
bool sameKey(std::string_view utf8, QStringView key)
{
    if (utf8.size() != std::size_t(key.size())) {
        for (unsigned char c : utf8) {
            if (c >= 0x80)
                return fromView(utf8) == key;
        }
        return false;
    }
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x80)
            return fromView(utf8) == key;
        if (char16_t(c) != key[qsizetype(i)].unicode())
            return false;
    }
    return true;
}

// Whether `a` holds the same UTF-16 units as `b`: the keys a record looks up are a few units long,
// and comparing them in place is cheaper than a call into the general comparison.
bool sameText(const QString &a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    const char16_t *x = reinterpret_cast<const char16_t *>(a.constData());
    const char16_t *y = b.utf16();
    for (qsizetype i = 0; i < b.size(); ++i) {
        if (x[i] != y[i])
            return false;
    }
    return true;
}

// The same for bytes: keys and repeated values are short, and a call to memcmp for each of the
// millions of them costs more than the comparison itself.
template<typename Word>
bool sameEnds(const char *a, const char *b, std::size_t size)
{
    // Two overlapping words cover any size from one word to two.
    Word x, y, u, v;
    std::memcpy(&x, a, sizeof(Word));
    std::memcpy(&y, b, sizeof(Word));
    std::memcpy(&u, a + size - sizeof(Word), sizeof(Word));
    std::memcpy(&v, b + size - sizeof(Word), sizeof(Word));
    return ((x ^ y) | (u ^ v)) == 0;
}

[[gnu::always_inline]] inline bool sameBytes(std::string_view a, std::string_view b)
{
    const std::size_t size = a.size();
    if (size != b.size())
        return false;
    if (size >= 8 && size <= 16)
        return sameEnds<std::uint64_t>(a.data(), b.data(), size);
    if (size >= 4 && size < 8)
        return sameEnds<std::uint32_t>(a.data(), b.data(), size);
    if (size < 4) {
        for (std::size_t i = 0; i < size; ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }
    return std::memcmp(a.data(), b.data(), size) == 0;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The closing quote of the key whose value starts at `value`: the document holds
// `"key" : value`, blanks allowed around the colon, so it is the quote before the colon.
[[gnu::always_inline]] inline const char *keyEnd(const char *keyStart, const char *value)
{
    // A compact document has nothing between them.
    if (value - keyStart >= 2 && value[-1] == ':' && value[-2] == '"')
        return value - 2;
    const char *at = value;
    while (at > keyStart && isBlank(at[-1]))
        --at;
    if (at <= keyStart || at[-1] != ':')
        return nullptr;
    --at;
    while (at > keyStart && isBlank(at[-1]))
        --at;
    if (at <= keyStart || at[-1] != '"')
        return nullptr;
    return at - 1;
}

} // namespace

// Makes the texts of a list's rows in shared blocks of a few kilobytes instead of one allocation
// each: 50,000 products hold about 450,000 texts. Each text is an ordinary QString that holds a
// reference to its block; the block goes when its last text goes, and a text that is changed
// copies itself out first, as any shared QString does. Each text is followed by a zero, which
// QString expects after its characters.
class JsonTextArena
{
public:
    QString make(std::string_view utf8)
    {
        // UTF-16 needs at most one unit per UTF-8 byte, and the zero after it.
        const qsizetype need = qsizetype(utf8.size()) + 1;
        if (need > kLargest)
            return fromView(utf8);
        // A text that decodes to nothing (a lone byte-order mark) takes a single unit, so the
        // count of texts is watched as well as the room.
        if (need > m_left || m_given == kMostTexts)
            newBlock();
        char16_t *begin = m_cursor;
        char16_t *end = convert(utf8, begin);
        *end = u'\0';
        const qsizetype length = end - begin;
        m_cursor = end + 1;
        m_left -= length + 1;
        // The text takes one of the references the block was given when it was made.
        ++m_given;
        return QString(QString::DataPointer(m_block.d_ptr(), begin, length));
    }

    JsonTextArena() = default;
    JsonTextArena(const JsonTextArena &) = delete;
    JsonTextArena &operator=(const JsonTextArena &) = delete;
    ~JsonTextArena() { releaseSpare(); }

private:
    static constexpr qsizetype kBlock = 8192;   // UTF-16 units, 16 KiB
    static constexpr qsizetype kLargest = 1024; // longer texts get their own allocation
    // Nearly every text of a block takes at least two units (one character and the zero); the
    // references a block is given cover that many texts, and a block that has handed them all out
    // is left for a new one.
    static constexpr int kMostTexts = int(kBlock / 2);

    void newBlock()
    {
        releaseSpare();
        m_block = QString::DataPointer(QTypedArrayData<char16_t>::allocate(kBlock));
        // One atomic addition for all the texts the block can hold, instead of one per text; what
        // was not used is given back when the block is left. The block's count never drops
        // below the number of texts that share it, so none of them can free it early.
        m_block.d_ptr()->ref_.fetchAndAddRelaxed(kMostTexts);
        m_given = 0;
        m_cursor = m_block.data();
        m_left = kBlock;
    }

    void releaseSpare()
    {
        if (m_block.d_ptr())
            m_block.d_ptr()->ref_.fetchAndSubRelaxed(kMostTexts - m_given);
    }

    char16_t *convert(std::string_view utf8, char16_t *out)
    {
        std::size_t i = 0;
#if defined(__SSE2__)
        // Sixteen ASCII bytes at a time, widened to sixteen UTF-16 units.
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= utf8.size(); i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(utf8.data() + i));
            if (_mm_movemask_epi8(bytes) != 0)
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(bytes, zero));
            out += 16;
        }
#endif
        // Most texts are ASCII, widened as they are read; from the first other byte on, the
        // decoder takes the rest.
        for (; i < utf8.size(); ++i) {
            const auto byte = static_cast<unsigned char>(utf8[i]);
            if (byte >= 0x80) {
                const QByteArrayView rest(utf8.data() + i, qsizetype(utf8.size() - i));
                QStringDecoder &decoder = i == 0 ? m_fromStart : m_fromMiddle;
                return reinterpret_cast<char16_t *>(decoder.appendToBuffer(reinterpret_cast<QChar *>(out), rest));
            }
            *out++ = char16_t(byte);
        }
        return out;
    }

    QString::DataPointer m_block; // holds the current block while texts are cut from it
    int m_given = 0;              // texts cut from the current block
    char16_t *m_cursor = nullptr;
    qsizetype m_left = 0;
    // As QString::fromUtf8: a U+FEFF that starts a text is dropped, one further on is kept.
    QStringDecoder m_fromStart{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
    QStringDecoder m_fromMiddle{QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom};
};

JsonRow::JsonRow()
    : m_arena(std::make_unique<JsonTextArena>())
{
}

JsonRow::~JsonRow() = default;

QString JsonRow::textAt(std::uint32_t position, std::string_view utf8) const
{
    if (utf8.empty())
        return {};
    if (position >= m_texts.size())
        m_texts.resize(position + 1);
    TextCache &cache = m_texts[position];
    if (cache.off)
        return m_arena->make(utf8);
    // The views point into the parser's buffers, which hold every text of the document until
    // the walk ends, as long as this row does.
    const auto byte = [&](std::size_t i) { return std::size_t(static_cast<unsigned char>(utf8[i])); };
    const std::size_t last = utf8.size() - 1;
    const std::size_t hash = utf8.size() * 131 + byte(0) * 31 + byte(last) * 7 + byte(last / 2);
    auto &slot = cache.entries[hash & (TextCache::kSize - 1)];
    if (sameBytes(slot.first, utf8)) {
        ++cache.hits;
        return slot.second;
    }
    QString text = m_arena->make(utf8);
    if (++cache.misses > 64 && cache.misses > cache.hits) {
        cache.off = true;
        cache.entries = {};
        return text;
    }
    slot = {utf8, text};
    return text;
}

// Only ever asked about texts of the document itself (keys and tokens as they stand in it).
[[gnu::always_inline]] inline bool JsonRow::hasEscape(const char *begin, const char *end)
{
    if (m_nextEscape < begin) [[unlikely]] {
        const void *found = std::memchr(begin, '\\', std::size_t(m_docEnd - begin));
        m_nextEscape = found ? static_cast<const char *>(found) : m_docEnd;
    }
    return m_nextEscape < end;
}

// Whether the member whose value is `token` (a value's token, running up to the next structural
// character) is followed by a comma or the object's closing brace, as a member must be. A token
// at the very end of the text is followed by the zero a QByteArray keeps after its bytes.
[[gnu::always_inline]] inline bool JsonRow::endsMember(std::string_view token)
{
    const char next = token.data()[token.size()];
    return next == ',' || next == '}';
}

int JsonRow::scan(QStringView key) const
{
    // The first member of that name counts, as in JsonValue::find.
    for (std::size_t i = 0; i < m_members.size(); ++i) {
        if (sameKey(m_members[i].key, key))
            return int(i);
    }
    return -1;
}

int JsonRow::lookUp(QStringView key, const char16_t *literal) const
{
    const std::size_t call = m_lookupCount++;
    if (call < m_lookups.size()) {
        const Lookup &lookup = m_lookups[call];
        // findLiteral has already tried the literal's address.
        if (sameText(lookup.key, key))
            return lookup.index;
    }
    const int index = scan(key);
    if (call < m_lookups.size())
        m_lookups[call] = Lookup{key.toString(), index, literal};
    else if (call == m_lookups.size())
        m_lookups.push_back(Lookup{key.toString(), index, literal});
    return index;
}

const JsonRowValue *JsonRow::find(QStringView key) const
{
    const int index = lookUp(key, nullptr);
    return index < 0 ? nullptr : &m_members[std::size_t(index)].value;
}

// The fields of a list whose rows are all flat objects, found by a scan of its own: keys without
// escapes, and values that are texts without escapes, plain numbers (no exponent), true, false
// or null. The big lists (products, barcodes, tares, employees) are that, and this scan costs a
// fraction of the general parser's walk. Anything else (escapes, nested values, an exponent, a
// row that is no object, a fault of any kind) makes it give up before a single row was handed
// on, and the general parser reads the text from its start, faults included.
class FlatRows
{
public:
    enum class Kind : std::uint8_t { Text, Number, True, False, Null };
    struct Field
    {
        std::uint32_t key;
        std::uint32_t keySize;
        std::uint32_t value;
        std::uint32_t valueSize;
        Kind kind;
    };

    // The fields of every row in order, and where each row's fields end.
    std::vector<Field> fields;
    std::vector<std::uint32_t> rowEnds;

    // True when `utf8` (already checked to be UTF-8) is an array of flat rows, read into fields.
    bool scan(const JsonBytes &utf8)
    {
        // The zero a QByteArray keeps after its bytes ends every run below without a bounds
        // check, and the spare room past it lets the scan read sixteen bytes at a time.
        if (utf8.size() >= std::numeric_limits<std::uint32_t>::max() || utf8.capacity() - utf8.size() < 16
            || utf8.data()[utf8.size()] != '\0')
            return false;
        m_begin = utf8.data();
        m_at = m_begin;
        m_end = m_begin + utf8.size();
        // Rows of a list are alike: room for what a text of this size likely holds.
        fields.reserve(utf8.size() / 24);
        blanks();
        if (!take('['))
            return false;
        blanks();
        if (take(']'))
            return ended();
        for (;;) {
            blanks();
            if (!row())
                return false;
            rowEnds.push_back(std::uint32_t(fields.size()));
            blanks();
            if (take(','))
                continue;
            if (take(']'))
                return ended();
            return false;
        }
    }

private:
    [[gnu::always_inline]] void blanks()
    {
        while (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t')
            ++m_at;
    }

    [[gnu::always_inline]] bool take(char c)
    {
        if (*m_at != c)
            return false;
        ++m_at;
        return true;
    }

    bool ended()
    {
        blanks();
        return m_at == m_end;
    }

    // At an opening quote: the text up to its closing quote, which may hold neither an escape nor
    // a control character (the zero after the end is one).
    [[gnu::always_inline]] bool text(std::uint32_t &start, std::uint32_t &size)
    {
        const char *from = ++m_at;
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i control = _mm_set1_epi8(0x1f);
        for (;;) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_at));
            const __m128i low = _mm_cmpeq_epi8(_mm_max_epu8(bytes, control), control);
            const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)), low);
            if (const int mask = _mm_movemask_epi8(stops)) {
                m_at += __builtin_ctz(unsigned(mask));
                break;
            }
            m_at += 16;
        }
#else
        while (*m_at != '"' && *m_at != '\\' && static_cast<unsigned char>(*m_at) >= 0x20)
            ++m_at;
#endif
        if (*m_at != '"' || m_at >= m_end)
            return false;
        start = std::uint32_t(from - m_begin);
        size = std::uint32_t(m_at - from);
        ++m_at;
        return true;
    }

    bool digits()
    {
        const char *from = m_at;
        while (*m_at >= '0' && *m_at <= '9')
            ++m_at;
        return m_at != from;
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)? and not too long to be read as a double at once.
    bool number(Field &field)
    {
        const char *from = m_at;
        take('-');
        if (!take('0') && !(*m_at >= '1' && *m_at <= '9' && digits()))
            return false;
        if (take('.') && !digits())
            return false;
        if (*m_at == 'e' || *m_at == 'E' || m_at - from > 20 || m_at > m_end)
            return false;
        field.kind = Kind::Number;
        field.value = std::uint32_t(from - m_begin);
        field.valueSize = std::uint32_t(m_at - from);
        return true;
    }

    bool word(const char *literal, std::size_t size, Kind kind, Field &field)
    {
        // The spare room past the end holds the few bytes compared there.
        if (std::memcmp(m_at, literal, size) != 0 || m_at + size > m_end)
            return false;
        m_at += size;
        field.kind = kind;
        field.value = 0;
        field.valueSize = 0;
        return true;
    }

    [[gnu::always_inline]] bool value(Field &field)
    {
        switch (*m_at) {
        case '"':
            field.kind = Kind::Text;
            return text(field.value, field.valueSize);
        case 't': return word("true", 4, Kind::True, field);
        case 'f': return word("false", 5, Kind::False, field);
        case 'n': return word("null", 4, Kind::Null, field);
        default: return number(field);
        }
    }

    bool row()
    {
        if (!take('{'))
            return false;
        blanks();
        if (take('}'))
            return true;
        for (;;) {
            Field &field = fields.emplace_back();
            if (*m_at != '"' || !text(field.key, field.keySize))
                return false;
            blanks();
            if (!take(':'))
                return false;
            blanks();
            if (!value(field))
                return false;
            blanks();
            if (take(',')) {
                blanks();
                continue;
            }
            return take('}');
        }
    }

    const char *m_begin = nullptr;
    const char *m_at = nullptr;
    const char *m_end = nullptr;
};

// Reads one element at a time into a JsonRow that is reused, so that the members of 50,000 rows
// cost no allocation after the first row.
class JsonRowReader
{
public:
    static void startDocument(JsonRow &row, const JsonBytes &utf8)
    {
        row.m_docBegin = utf8.data();
        row.m_docEnd = utf8.data() + utf8.size();
        row.m_nextEscape = row.m_docBegin; // searched from the first text asked about
    }

    static void readElement(simdjson::ondemand::value element, JsonRow &row)
    {
        row.m_members.swap(row.m_previous);
        row.m_members.clear();
        row.m_nested.clear();
        row.m_element = nullptr;
        row.m_lookupCount = 0;
        simdjson::ondemand::json_type type;
        if (auto error = element.type().get(type))
            fail(error);
        row.m_isObject = type == simdjson::ondemand::json_type::object;
        if (!row.m_isObject) {
            row.m_lookups.clear();
            row.m_nested.push_back(std::make_unique<JsonValue>(build(element, 1)));
            row.m_element = row.m_nested.back().get();
            return;
        }
        simdjson::ondemand::object object;
        if (auto error = element.get_object().get(object))
            fail(error);
        bool sameKeys = true;
        for (auto result : object) {
            simdjson::ondemand::field field;
            if (auto error = std::move(result).get(field))
                fail(error);
            JsonRow::Member &member = row.m_members.emplace_back();
            simdjson::ondemand::value &value = field.value();
            const std::string_view token = unwrap(value.raw_json_token());
            // A key without escapes is its own text in the document: no copy to unescape it.
            const char *keyStart = field.key().raw();
            const char *closing = keyEnd(keyStart, token.data());
            if (closing && !row.hasEscape(keyStart, closing)) {
                member.key = std::string_view(keyStart, std::size_t(closing - keyStart));
            } else if (auto error = field.unescaped_key().get(member.key)) {
                fail(error);
            }
            // Most values are texts without escapes, taken here as they stand between their
            // quotes; anything else goes the general way. A text taken here is not read by the
            // parser, which then skips it as a value it was not asked about, and a skip does not
            // check what follows: only a member that ends the way a member must (a comma or the
            // closing brace next) is taken, anything else is left to the parser to refuse.
            if (token.size() >= 2 && token.front() == '"' && token.back() == '"' && row.endsMember(token)
                && !row.hasEscape(token.data() + 1, token.data() + token.size() - 1)) {
                member.value.m_type = JsonValue::Type::String;
                member.value.m_utf8 = std::string_view(token.data() + 1, token.size() - 2);
            } else {
                readValue(value, token, member.value, row);
            }
            member.value.m_row = &row;
            member.value.m_position = std::uint32_t(row.m_members.size() - 1);
            const std::size_t i = row.m_members.size() - 1;
            sameKeys = sameKeys && i < row.m_previous.size() && sameBytes(row.m_previous[i].key, member.key);
        }
        if (!sameKeys || row.m_members.size() != row.m_previous.size())
            row.m_lookups.clear();
    }

    // The same as readElement, for one row of a flat list.
    static void readFlatRow(const FlatRows &flat, std::size_t first, std::size_t last, const char *document, JsonRow &row)
    {
        row.m_members.swap(row.m_previous);
        row.m_members.clear();
        row.m_nested.clear();
        row.m_element = nullptr;
        row.m_lookupCount = 0;
        row.m_isObject = true;
        bool sameKeys = true;
        for (std::size_t f = first; f < last; ++f) {
            const FlatRows::Field &field = flat.fields[f];
            JsonRow::Member &member = row.m_members.emplace_back();
            member.key = std::string_view(document + field.key, field.keySize);
            JsonRowValue &value = member.value;
            switch (field.kind) {
            case FlatRows::Kind::Text:
                value.m_type = JsonValue::Type::String;
                value.m_utf8 = std::string_view(document + field.value, field.valueSize);
                break;
            case FlatRows::Kind::Number:
                value.m_type = JsonValue::Type::Number;
                value.m_utf8 = std::string_view(document + field.value, field.valueSize);
                break;
            case FlatRows::Kind::True:
            case FlatRows::Kind::False:
                value.m_type = JsonValue::Type::Bool;
                value.m_bool = field.kind == FlatRows::Kind::True;
                break;
            case FlatRows::Kind::Null:
                value.m_type = JsonValue::Type::Null;
                break;
            }
            value.m_row = &row;
            value.m_position = std::uint32_t(row.m_members.size() - 1);
            const std::size_t i = row.m_members.size() - 1;
            sameKeys = sameKeys && i < row.m_previous.size() && sameBytes(row.m_previous[i].key, member.key);
        }
        if (!sameKeys || row.m_members.size() != row.m_previous.size())
            row.m_lookups.clear();
    }

private:
    [[gnu::noinline]] static void readValue(simdjson::ondemand::value &value, std::string_view token, JsonRowValue &out, JsonRow &row)
    {
        if (token.empty())
            fail(simdjson::TAPE_ERROR);
        switch (token.front()) {
        case '"': {
            out.m_type = JsonValue::Type::String;
            // A text without escapes is taken as it stands between its quotes; one with escapes
            // is unescaped (and checked) by the parser.
            // The token runs to the next structural character: blanks after the closing quote
            // stay in it.
            const std::string_view raw = trimmed(token);
            if (raw.size() >= 2 && raw.back() == '"' && row.endsMember(token)) {
                const std::string_view inner = raw.substr(1, raw.size() - 2);
                if (!row.hasEscape(inner.data(), inner.data() + inner.size())) {
                    out.m_utf8 = inner;
                    return;
                }
            }
            if (auto error = value.get_string().get(out.m_utf8))
                fail(error);
            return;
        }
        case 't':
        case 'f':
            out.m_type = JsonValue::Type::Bool;
            if (auto error = value.get_bool().get(out.m_bool))
                fail(error);
            return;
        case 'n': {
            out.m_type = JsonValue::Type::Null;
            bool isNull = false;
            if (auto error = value.is_null().get(isNull))
                fail(error);
            if (!isNull)
                fail(simdjson::N_ATOM_ERROR);
            return;
        }
        case '[':
        case '{':
            out.m_type = token.front() == '[' ? JsonValue::Type::Array : JsonValue::Type::Object;
            row.m_nested.push_back(std::make_unique<JsonValue>(build(value, 2)));
            out.m_nested = row.m_nested.back().get();
            return;
        default: {
            out.m_type = JsonValue::Type::Number;
            out.m_utf8 = trimmed(token);
            double ignored;
            if (auto error = value.get_double().get(ignored))
                fail(error);
            return;
        }
        }
    }
};

namespace {


// The row reader's parser, kept from one list to the next: its buffers grow to the largest list
// once and are reused by every later load (a product reload reads megabytes again), instead of
// being allocated and touched page by page each time. A walk started from inside another walk's
// visitor gets a parser of its own.
class RowParser
{
public:
    RowParser()
    {
        if (s_busy)
            m_own = std::make_unique<simdjson::ondemand::parser>();
        else
            s_busy = true;
    }
    ~RowParser()
    {
        if (!m_own)
            s_busy = false;
    }
    RowParser(const RowParser &) = delete;
    RowParser &operator=(const RowParser &) = delete;

    simdjson::ondemand::parser &get() { return m_own ? *m_own : shared(); }

private:
    static simdjson::ondemand::parser &shared()
    {
        static thread_local simdjson::ondemand::parser parser;
        return parser;
    }
    static thread_local bool s_busy;
    std::unique_ptr<simdjson::ondemand::parser> m_own;
};

thread_local bool RowParser::s_busy = false;

} // namespace

FlatJsonRows::FlatJsonRows(JsonBytes bytes, std::shared_ptr<const FlatRows> rows)
    : m_bytes(std::move(bytes))
    , m_rows(std::move(rows))
{
}

std::optional<FlatJsonRows> FlatJsonRows::scan(const JsonBytes &utf8)
{
    if (!simdjson::validate_utf8(utf8.data(), utf8.size()))
        return std::nullopt;
    auto rows = std::make_shared<FlatRows>();
    if (!rows->scan(utf8))
        return std::nullopt;
    return FlatJsonRows(utf8, std::move(rows));
}

std::size_t FlatJsonRows::rowCount() const
{
    return m_rows->rowEnds.size();
}

bool FlatJsonRows::everyField(const FieldCheck &check) const
{
    static constexpr JsonValue::Type kTypes[] = {JsonValue::Type::String, JsonValue::Type::Number, JsonValue::Type::Bool,
                                                 JsonValue::Type::Bool, JsonValue::Type::Null};
    const char *document = m_bytes.data();
    std::size_t field = 0;
    for (std::size_t row = 0; row < m_rows->rowEnds.size(); ++row) {
        for (; field < m_rows->rowEnds[row]; ++field) {
            const FlatRows::Field &f = m_rows->fields[field];
            const std::string_view text = f.kind == FlatRows::Kind::True    ? std::string_view("true")
                                          : f.kind == FlatRows::Kind::False ? std::string_view("false")
                                          : f.kind == FlatRows::Kind::Null  ? std::string_view()
                                                                            : std::string_view(document + f.value, f.valueSize);
            if (!check(row, std::string_view(document + f.key, f.keySize), kTypes[std::size_t(f.kind)], text))
                return false;
        }
    }
    return true;
}

namespace {

// Hands one row on; after the first failure the rows are only counted.
void visitRow(JsonRowsVisit &result, const std::function<void(const JsonRow &)> &visit, const JsonRow &row)
{
    ++result.count;
    if (result.failure)
        return;
    try {
        visit(row);
    } catch (...) {
        result.failure = std::current_exception();
    }
}

} // namespace

JsonRowsVisit FlatJsonRows::forEachRow(const std::function<void(const JsonRow &)> &visit) const
{
    JsonRowsVisit result;
    result.isArray = true;
    JsonRow row;
    JsonRowReader::startDocument(row, m_bytes);
    std::size_t first = 0;
    for (const std::uint32_t last : m_rows->rowEnds) {
        JsonRowReader::readFlatRow(*m_rows, first, last, m_bytes.data(), row);
        first = last;
        visitRow(result, visit, row);
    }
    return result;
}

JsonRowsVisit forEachRow(const JsonBytes &utf8, const std::function<void(const JsonRow &)> &visit)
{
    // A flat list is read by its own scan; anything else, before any row was handed on, by the
    // general parser.
    if (const std::optional<FlatJsonRows> flat = FlatJsonRows::scan(utf8))
        return flat->forEachRow(visit);
    RowParser rowParser;
    simdjson::ondemand::parser &parser = rowParser.get();
    simdjson::ondemand::document document;
    if (auto error = parser.iterate(paddedView(utf8)).get(document)) {
        if (error == simdjson::UTF8_ERROR && utf8.canRepair()) {
            // Checked before any row is read: nothing was handed to the visitor yet.
            const JsonBytes repaired = utf8.repaired();
            return forEachRow(repaired, visit);
        }
        fail(error);
    }
    JsonRowsVisit result;
    simdjson::ondemand::json_type type;
    if (auto error = document.type().get(type))
        fail(error);
    if (type != simdjson::ondemand::json_type::array) {
        const JsonValue whole = build(document, 0);
        expectEnd(document);
        result.kindName = whole.kindName();
        return result;
    }
    result.isArray = true;
    simdjson::ondemand::array array;
    if (auto error = document.get_array().get(array))
        fail(error);
    JsonRow row;
    JsonRowReader::startDocument(row, utf8);
    for (auto element : array) {
        simdjson::ondemand::value value;
        if (auto error = element.get(value))
            fail(error);
        JsonRowReader::readElement(value, row);
        visitRow(result, visit, row);
    }
    expectEnd(document);
    return result;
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
