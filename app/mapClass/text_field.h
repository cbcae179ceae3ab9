#pragma once
// A text field of a record that comes in lists of tens of thousands (the products). Read from a
// reply, it points to the value's UTF-8 bytes in a store shared by a block of records (the reply
// itself, see TextStore) and makes a QString only when asked: a store of 50,000 products shows a few dozen of them at a time, and
// making 450,000 QStrings up front cost more than the whole parse. Set from a QString, it keeps
// that QString.
//
// A field read into a store points into it: it is valid while the store lives, which the list's
// block guarantees for the records inside it. A copy always owns its text, so a record copied out
// of its list (the add-product screen keeps one) stays valid after the list is replaced.

#include <QAnyStringView>
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TextStore;

class TextField
{
public:
    TextField() noexcept = default;
    TextField(const QString &text);
    TextField(QString &&text);
    TextField(const char *utf8) : TextField(QString::fromUtf8(utf8)) {}
    TextField(QLatin1StringView text) : TextField(QString(text)) {}
    TextField(const char16_t *text) : TextField(QString::fromUtf16(text)) {}

    TextField(const TextField &other);
    TextField &operator=(const TextField &other);
    // Moves keep where the text lives: a record read into a block is moved into that same block.
    TextField(TextField &&other) noexcept : m_bits(other.m_bits) { other.m_bits = 0; }
    TextField &operator=(TextField &&other) noexcept;
    ~TextField()
    {
        if (m_bits != 0 && !isStored())
            dropOwned();
    }

    // The bytes kept in `store` (or a QString of their own when they are too long to point to).
    static inline TextField inStore(TextStore &store, std::string_view utf8);

    QString toString() const;
    operator QString() const { return toString(); }
    std::string toStdString() const;
    bool isEmpty() const { return m_bits == 0 || (!isStored() && owned().isEmpty()); }

    // The UTF-8 bytes when the text lives in a store; empty otherwise (see isStored()).
    std::string_view storedUtf8() const
    {
        return isStored() ? std::string_view(reinterpret_cast<const char *>(m_bits & kPointerMask), std::size_t(m_bits >> kSizeShift))
                          : std::string_view();
    }
    bool isStored() const { return (m_bits >> kSizeShift) != 0; }

    // Compared without making a QString while the texts are ASCII. Never through Qt's comparison
    // of UTF-8 with UTF-16 (QAnyStringView::compare of the two): in Qt 6.4 it finds a text unequal
    // to itself when an "Ã" is followed by sixteen or more ASCII characters ("PÃO DE QUEIJO
    // MINEIRO"). Stored texts are compared as bytes, or decoded first.
    QAnyStringView view() const;
    friend bool operator==(const TextField &a, const TextField &b) { return a.equals(b); }
    friend bool operator==(const TextField &a, const QString &b) { return a.equals(QStringView(b)); }
    friend bool operator==(const QString &a, const TextField &b) { return b.equals(QStringView(a)); }
    friend bool operator==(const TextField &a, QStringView b) { return a.equals(b); }
    friend bool operator==(const TextField &a, QLatin1StringView b) { return a.equals(b); }
    friend bool operator==(const TextField &a, const char *b) { return a.equalsUtf8(std::string_view(b)); }
    friend bool operator!=(const TextField &a, const TextField &b) { return !(a == b); }
    friend bool operator!=(const TextField &a, const QString &b) { return !(a == b); }
    friend bool operator!=(const QString &a, const TextField &b) { return !(b == a); }
    friend bool operator!=(const TextField &a, QLatin1StringView b) { return !(a == b); }
    friend bool operator!=(const TextField &a, const char *b) { return !(a == b); }

private:
    static bool isAscii(std::string_view bytes)
    {
        for (const char c : bytes) {
            if (static_cast<unsigned char>(c) >= 0x80)
                return false;
        }
        return true;
    }

    // UTF-8 bytes against UTF-16 units. Every unit takes at least one byte and a character
    // outside ASCII takes more bytes than units, so texts of the same length are equal only when
    // all is ASCII, and a shorter byte text is never equal; the rest is decoded and compared.
    static bool utf8Equals(std::string_view utf8, QStringView text)
    {
        if (utf8.size() < std::size_t(text.size()))
            return false;
        if (utf8.size() == std::size_t(text.size())) {
            for (std::size_t i = 0; i < utf8.size(); ++i) {
                const auto byte = static_cast<unsigned char>(utf8[i]);
                if (byte >= 0x80 || char16_t(byte) != text[qsizetype(i)].unicode())
                    return false;
            }
            return true;
        }
        if (isAscii(utf8))
            return false;
        return QStringView(QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))) == text;
    }

    // Two UTF-8 texts: equal bytes are equal texts; different bytes can still decode to the same
    // text (a leading byte-order mark is dropped, as toString() drops it) only outside ASCII.
    static bool utf8Equals(std::string_view a, std::string_view b)
    {
        if (a == b)
            return true;
        if (isAscii(a) && isAscii(b))
            return false;
        return QString::fromUtf8(a.data(), qsizetype(a.size())) == QString::fromUtf8(b.data(), qsizetype(b.size()));
    }

    QStringView ownedView() const { return m_bits == 0 ? QStringView() : QStringView(owned()); }

    // Equal to a QString's text: a product's barcode is compared with each of 50,000 on a scan.
    bool equals(QStringView text) const { return isStored() ? utf8Equals(storedUtf8(), text) : ownedView() == text; }

    bool equals(const TextField &other) const
    {
        if (isStored())
            return other.isStored() ? utf8Equals(storedUtf8(), other.storedUtf8()) : utf8Equals(storedUtf8(), other.ownedView());
        return other.isStored() ? utf8Equals(other.storedUtf8(), ownedView()) : ownedView() == other.ownedView();
    }

    bool equals(QLatin1StringView text) const
    {
        if (!isStored())
            return ownedView() == text;
        // An ASCII Latin-1 text is its own UTF-8.
        const std::string_view latin1(text.data(), std::size_t(text.size()));
        if (isAscii(latin1))
            return utf8Equals(storedUtf8(), latin1);
        return utf8Equals(storedUtf8(), QStringView(QString(text)));
    }

    bool equalsUtf8(std::string_view utf8) const
    {
        return isStored() ? utf8Equals(storedUtf8(), utf8) : utf8Equals(utf8, ownedView());
    }

    // One word: zero for no text; a pointer to the stored bytes with their length in the top
    // sixteen bits; or, with those bits clear, a pointer to an owned QString. User-space pointers
    // fit in the low 48 bits on the platforms this runs on; one that does not is kept as a QString.
    static constexpr int kSizeShift = 48;
    static constexpr std::uint64_t kPointerMask = (std::uint64_t(1) << kSizeShift) - 1;
    static constexpr std::size_t kLongest = 0xFFFF;

    const QString &owned() const { return *reinterpret_cast<const QString *>(m_bits); }
    void clear();
    void dropOwned();
    void own(QString text);
    static TextField ownedCopy(std::string_view utf8);

    std::uint64_t m_bits = 0;
};

// Where the fields of a block of records keep their bytes, freed together with the block. A text
// that stands as it is in the reply the records were read from is not copied: the store holds
// the reply (shared, never changed) and the field points into it. Only texts the parser had to
// unescape are copied, into chunks that never move.
class TextStore
{
public:
    TextStore() = default;
    explicit TextStore(QByteArray document)
        : m_document(std::move(document))
        , m_begin(reinterpret_cast<std::uintptr_t>(m_document.constData()))
        , m_end(m_begin + std::uintptr_t(m_document.size()))
    {
    }
    TextStore(const TextStore &) = delete;
    TextStore &operator=(const TextStore &) = delete;
    // A store moved from points nowhere: its reply went with the move.
    TextStore(TextStore &&other) noexcept { *this = std::move(other); }
    TextStore &operator=(TextStore &&other) noexcept
    {
        m_document = std::move(other.m_document);
        m_begin = std::exchange(other.m_begin, 0);
        m_end = std::exchange(other.m_end, 0);
        m_chunks = std::move(other.m_chunks);
        m_cursor = std::exchange(other.m_cursor, nullptr);
        m_left = std::exchange(other.m_left, 0);
        return *this;
    }

    // A copy of `utf8` that lives as long as the store.
    const char *keep(std::string_view utf8)
    {
        const auto at = reinterpret_cast<std::uintptr_t>(utf8.data());
        if (at >= m_begin && at + utf8.size() <= m_end)
            return utf8.data();
        if (utf8.size() > m_left)
            newChunk(utf8.size());
        // Only texts the parser unescaped come here; the rest point into the reply.
        char *to = m_cursor;
        std::memcpy(to, utf8.data(), utf8.size());
        m_cursor += utf8.size();
        m_left -= utf8.size();
        return to;
    }

private:
    void newChunk(std::size_t atLeast);
    static constexpr std::size_t kChunk = 4 * 1024;
    QByteArray m_document;
    std::uintptr_t m_begin = 0;
    std::uintptr_t m_end = 0;
    std::vector<std::unique_ptr<char[]>> m_chunks;
    char *m_cursor = nullptr;
    std::size_t m_left = 0;
};

TextField TextField::inStore(TextStore &store, std::string_view utf8)
{
    TextField field;
    if (utf8.empty())
        return field;
    if (utf8.size() > kLongest)
        return ownedCopy(utf8);
    const auto address = reinterpret_cast<std::uint64_t>(store.keep(utf8));
    if (address & ~kPointerMask)
        return ownedCopy(utf8);
    field.m_bits = address | (std::uint64_t(utf8.size()) << kSizeShift);
    return field;
}
