#pragma once
// A text field of a record that comes in lists of tens of thousands (the products). Read from a
// reply, it keeps the value's UTF-8 bytes in a store shared by a block of records and makes a
// QString only when asked: a store of 50,000 products shows a few dozen of them at a time, and
// making 450,000 QStrings up front cost more than the whole parse. Set from a QString, it keeps
// that QString.
//
// A field read into a store points into it: it is valid while the store lives, which the list's
// block guarantees for the records inside it. A copy always owns its text, so a record copied out
// of its list (the add-product screen keeps one) stays valid after the list is replaced.

#include <QAnyStringView>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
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

    // Compared without making a QString.
    QAnyStringView view() const;
    friend bool operator==(const TextField &a, const TextField &b) { return QAnyStringView::compare(a.view(), b.view()) == 0; }
    friend bool operator==(const TextField &a, const QString &b) { return QAnyStringView::compare(a.view(), b) == 0; }
    friend bool operator==(const QString &a, const TextField &b) { return b == a; }
    friend bool operator==(const TextField &a, QStringView b) { return QAnyStringView::compare(a.view(), b) == 0; }
    friend bool operator==(const TextField &a, QLatin1StringView b) { return QAnyStringView::compare(a.view(), b) == 0; }
    friend bool operator==(const TextField &a, const char *b) { return QAnyStringView::compare(a.view(), QUtf8StringView(b)) == 0; }
    friend bool operator!=(const TextField &a, const TextField &b) { return !(a == b); }
    friend bool operator!=(const TextField &a, const QString &b) { return !(a == b); }
    friend bool operator!=(const QString &a, const TextField &b) { return !(b == a); }
    friend bool operator!=(const TextField &a, QLatin1StringView b) { return !(a == b); }
    friend bool operator!=(const TextField &a, const char *b) { return !(a == b); }

private:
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

// Where the fields of a block of records keep their bytes: chunks that are never moved, so that
// a field can point into them, freed together with the block.
class TextStore
{
public:
    TextStore() = default;
    TextStore(const TextStore &) = delete;
    TextStore &operator=(const TextStore &) = delete;
    TextStore(TextStore &&) noexcept = default;
    TextStore &operator=(TextStore &&) noexcept = default;

    // A copy of `utf8` that lives as long as the store.
    const char *keep(std::string_view utf8)
    {
        if (utf8.size() > m_left)
            newChunk(utf8.size());
        char *at = m_cursor;
        std::memcpy(at, utf8.data(), utf8.size());
        m_cursor += utf8.size();
        m_left -= utf8.size();
        return at;
    }

private:
    void newChunk(std::size_t atLeast);

    static constexpr std::size_t kChunk = 32 * 1024;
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
