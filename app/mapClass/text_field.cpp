/*
 * Gives TextField its copies, moves, conversions and the lifetime of an owned QString, and gives
 * TextStore its chunks. A field's one word is zero, a stored pointer with the length in its top
 * bits, or an owned QString pointer; the members that read it test for zero and isStored() before
 * treating it as a QString.
 */
#include "mapClass/text_field.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <utility>

TextField::TextField(const QString &text)
{
    own(text);
}

TextField::TextField(QString &&text)
{
    own(std::move(text));
}

TextField::TextField(const TextField &other)
{
    // A copy always becomes owned, even when the source is stored, so it outlives the source's
    // store.
    if (other.m_bits != 0)
        own(other.toString());
}

TextField &TextField::operator=(const TextField &other)
{
    if (this != &other) {
        // The text is taken before clear() frees this field's own QString.
        QString text = other.toString();
        clear();
        own(std::move(text));
    }
    return *this;
}

TextField &TextField::operator=(TextField &&other) noexcept
{
    if (this != &other) {
        clear();
        // The bits move as they are, so a stored field keeps pointing into the same store.
        m_bits = std::exchange(other.m_bits, 0);
    }
    return *this;
}

TextField TextField::ownedCopy(std::string_view utf8)
{
    TextField field;
    field.own(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    return field;
}

QString TextField::toString() const
{
    if (m_bits == 0)
        return {};
    if (isStored()) {
        const std::string_view utf8 = storedUtf8();
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    }
    return owned();
}

std::string TextField::toStdString() const
{
    if (isStored())
        return std::string(storedUtf8());
    return m_bits == 0 ? std::string() : owned().toStdString();
}

QAnyStringView TextField::view() const
{
    if (isStored()) {
        const std::string_view utf8 = storedUtf8();
        return QUtf8StringView(utf8.data(), qsizetype(utf8.size()));
    }
    return m_bits == 0 ? QAnyStringView() : QAnyStringView(owned());
}

void TextField::clear()
{
    if (m_bits != 0 && !isStored())
        dropOwned();
    m_bits = 0;
}

void TextField::dropOwned()
{
    delete reinterpret_cast<QString *>(m_bits);
    m_bits = 0;
}

void TextField::own(QString text)
{
    // An empty text is no text, as one read from a reply.
    if (text.isEmpty())
        return;
    const auto address = reinterpret_cast<std::uint64_t>(new QString(std::move(text)));
    // A heap address always fits below the length bits on the platforms this runs on; one that
    // did not would read as a stored text, so it stops here instead.
    if (address & ~kPointerMask)
        qFatal("TextField: endereço de memória fora do alcance esperado");
    m_bits = address;
}

void TextStore::newChunk(std::size_t atLeast)
{
    // A text over 4096 bytes gets a chunk of exactly its own size; the unused rest of the old
    // chunk stays allocated in m_chunks.
    const std::size_t size = std::max(kChunk, atLeast);
    m_chunks.push_back(std::make_unique_for_overwrite<char[]>(size));
    m_cursor = m_chunks.back().get();
    m_left = size;
}
