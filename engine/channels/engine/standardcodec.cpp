/*
 * Encodes Value trees, method calls and replies into a compact little-endian byte form, and
 * decodes them back. Writer appends to one QByteArray; Reader walks one QByteArray with a position
 * and stops at the first failure, keeping its reason and byte offset. Each value opens with a type
 * byte and sizes take one, three or five bytes. Doubles and numeric lists are padded to their
 * element size, counted from the start of the buffer, so encoder and decoder must both see the
 * message from its first byte. A method call is a text then a value; a reply opens with a success
 * or error envelope byte.
 */
#include "standardcodec.h"

#include <QHash>
#include <QtEndian>
#include <cstring>
#include <limits>

namespace engine {

namespace {

// The type byte that opens each encoded value; the reader rejects any other byte as an unknown
// type.
enum TypeByte : quint8 {
    Null = 0,
    True = 1,
    False = 2,
    Int32 = 3,
    Int64 = 4,
    Float64 = 6,
    String = 7,
    Uint8List = 8,
    Int32List = 9,
    Int64List = 10,
    Float64List = 11,
    List = 12,
    Map = 13,
    Float32List = 14,
};

// The first byte of an encoded reply; an empty reply means not-implemented instead.
constexpr quint8 SuccessEnvelope = 0;
constexpr quint8 ErrorEnvelope = 1;

// ---- writing --------------------------------------------------------------------------------

class Writer
{
public:
    explicit Writer(QByteArray &out) : m_out(out) {}

    void byte(quint8 value) { m_out.append(char(value)); }

    template<typename T>
    void raw(T value)
    {
        const T little = qToLittleEndian(value);
        m_out.append(reinterpret_cast<const char *>(&little), sizeof(T));
    }

    // Sizes below 254 take one byte; 254 marks a 16-bit size and 255 a 32-bit one. For example,
    // 253 is the single byte 253, 300 is 254 followed by 300 as two little-endian bytes, and 70000
    // is 255 followed by four bytes.
    void size(qsizetype size)
    {
        if (size < 254) {
            byte(quint8(size));
        } else if (size <= 0xFFFF) {
            byte(254);
            raw(quint16(size));
        } else {
            byte(255);
            raw(quint32(size));
        }
    }

    // Zero bytes up to the next multiple of `alignment`, counted from the start of the message.
    void align(int alignment)
    {
        // Offsets are measured from the start of m_out, which for encodeSuccess and encodeError
        // includes the envelope byte; Reader::align measures the same way from its own start. For
        // a Float64List of two values the type byte sits at 0 and the size byte at 1, so six zero
        // bytes follow before the first double at offset 8.
        while (m_out.size() % alignment != 0)
            m_out.append('\0');
    }

    template<typename T, typename Bits>
    void numbers(quint8 type, const QList<T> &values)
    {
        byte(type);
        size(values.size());
        align(sizeof(T));
        for (const T &number : values) {
            // Each element is copied bit for bit into an unsigned integer of its own size, so
            // floats and doubles go out as their raw bits in little-endian order.
            Bits bits {};
            std::memcpy(&bits, &number, sizeof(bits));
            raw(bits);
        }
    }

    void text(const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        byte(String);
        size(utf8.size());
        m_out.append(utf8);
    }

    void value(const Value &value)
    {
        switch (value.type()) {
        case Value::Type::Null:
            byte(Null);
            break;
        case Value::Type::Bool:
            byte(value.toBool() ? True : False);
            break;
        case Value::Type::Int32:
        case Value::Type::Int64: {
            const qint64 number = value.toInt64();
            // Either integer type is written in the narrowest form that holds it: 5 held as Int64
            // goes out as Int32, and 3000000000 goes out as Int64, so the decoded type may differ
            // from the one encoded.
            if (number >= std::numeric_limits<qint32>::min()
                && number <= std::numeric_limits<qint32>::max()) {
                byte(Int32);
                raw(qint32(number));
            } else {
                byte(Int64);
                raw(number);
            }
            break;
        }
        case Value::Type::Double: {
            byte(Float64);
            // The padding comes after the type byte and before the eight value bytes; the reader
            // skips the same padding.
            align(8);
            quint64 bits {};
            const double number = value.toDouble();
            std::memcpy(&bits, &number, sizeof(bits));
            raw(bits);
            break;
        }
        case Value::Type::String:
            text(value.toString());
            break;
        case Value::Type::Uint8List: {
            const QByteArray bytes = value.toUint8List();
            byte(Uint8List);
            size(bytes.size());
            m_out.append(bytes);
            break;
        }
        case Value::Type::Int32List:
            numbers<qint32, quint32>(Int32List, value.toInt32List());
            break;
        case Value::Type::Int64List:
            numbers<qint64, quint64>(Int64List, value.toInt64List());
            break;
        case Value::Type::Float64List:
            numbers<double, quint64>(Float64List, value.toFloat64List());
            break;
        case Value::Type::Float32List:
            numbers<float, quint32>(Float32List, value.toFloat32List());
            break;
        case Value::Type::List: {
            const ValueList &list = value.toList();
            byte(List);
            size(list.size());
            for (const Value &element : list)
                this->value(element);
            break;
        }
        case Value::Type::Map: {
            const ValueMap &map = value.toMap();
            byte(Map);
            size(map.size());
            for (const ValueMap::Entry &entry : map) {
                this->value(entry.first);
                this->value(entry.second);
            }
            break;
        }
        }
    }

private:
    QByteArray &m_out;
};

// ---- reading --------------------------------------------------------------------------------

// Every read checks the bytes left first; the first failure stops the reader and keeps its reason.
class Reader
{
public:
    explicit Reader(const QByteArray &in) : m_in(in) {}

    const QString &error() const { return m_error; }
    qsizetype remaining() const { return m_in.size() - m_pos; }

    bool fail(const QString &why)
    {
        // Only the first reason is kept, so a later fail() from an outer caller does not hide the
        // byte where decoding first went wrong.
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1 (byte %2 of %3)").arg(why).arg(m_pos).arg(m_in.size());
        return false;
    }

    // Called after the last expected part, so trailing bytes fail the whole message rather than
    // being ignored.
    bool atEnd()
    {
        if (remaining() != 0)
            return fail(QStringLiteral("%1 bytes left over after the message").arg(remaining()));
        return true;
    }

    bool byte(quint8 &out)
    {
        if (remaining() < 1)
            return fail(QStringLiteral("message ends early"));
        out = quint8(m_in[m_pos++]);
        return true;
    }

    template<typename T>
    bool raw(T &out)
    {
        if (remaining() < qsizetype(sizeof(T)))
            return fail(QStringLiteral("message ends early"));
        T little {};
        std::memcpy(&little, m_in.constData() + m_pos, sizeof(T));
        m_pos += sizeof(T);
        out = qFromLittleEndian(little);
        return true;
    }

    bool size(quint32 &out)
    {
        quint8 first {};
        if (!byte(first))
            return false;
        if (first < 254) {
            out = first;
            return true;
        }
        if (first == 254) {
            quint16 size16 {};
            if (!raw(size16))
                return false;
            out = size16;
            return true;
        }
        return raw(out);
    }

    bool align(int alignment)
    {
        // The padding is computed from the absolute position: at position 3 with alignment 8 it is
        // (8 - 3) % 8 = 5 bytes, and at position 8 it is 0.
        const qsizetype padding = (alignment - m_pos % alignment) % alignment;
        if (remaining() < padding)
            return fail(QStringLiteral("message ends early"));
        m_pos += padding;
        return true;
    }

    // A size followed by `size` elements of `elementSize` bytes each, all inside the message.
    bool sizedBlock(quint32 &count, int elementSize, int alignment)
    {
        if (!size(count) || !align(alignment))
            return false;
        // The product is taken in 64 bits, so a forged count of 0xFFFFFFFF eight-byte elements
        // cannot wrap. The check runs before any reserve, so a short message cannot make the
        // reader allocate a huge list.
        if (quint64(count) * quint64(elementSize) > quint64(remaining()))
            return fail(QStringLiteral("size %1 runs past the end").arg(count));
        return true;
    }

    // It has no bounds check of its own; every caller reaches it right after sizedBlock has
    // confirmed that `count` bytes remain.
    bool bytes(qsizetype count, QByteArray &out)
    {
        out = m_in.mid(m_pos, count);
        m_pos += count;
        return true;
    }

    template<typename T, typename Bits>
    bool numbers(Value &out)
    {
        quint32 count {};
        if (!sizedBlock(count, sizeof(T), sizeof(T)))
            return false;
        QList<T> values;
        values.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            Bits bits {};
            // The result of raw() is not checked here because sizedBlock has already confirmed
            // that count * sizeof(T) bytes remain.
            raw(bits);
            T number {};
            std::memcpy(&number, &bits, sizeof(number));
            values.append(number);
        }
        out = Value(values);
        return true;
    }

    bool text(QString &out)
    {
        quint8 type {};
        if (!byte(type))
            return false;
        // Used where the format demands text, such as a method name or an error code; a value of
        // any other type fails here rather than being converted.
        if (type != String)
            return fail(QStringLiteral("expected a text, found type %1").arg(type));
        return textPayload(out);
    }

    bool textPayload(QString &out)
    {
        quint32 count {};
        QByteArray utf8;
        if (!sizedBlock(count, 1, 1) || !bytes(count, utf8))
            return false;
        out = QString::fromUtf8(utf8);
        return true;
    }

    // `depth` counts the enclosing lists and maps. Only those two call enter(), so scalars never
    // reach the depth limit.
    bool value(Value &out, int depth = 0)
    {
        quint8 type {};
        if (!byte(type))
            return false;
        switch (type) {
        case Null:
            out = Value();
            return true;
        case True:
            out = Value(true);
            return true;
        case False:
            out = Value(false);
            return true;
        case Int32: {
            qint32 number {};
            if (!raw(number))
                return false;
            out = Value(number);
            return true;
        }
        case Int64: {
            qint64 number {};
            if (!raw(number))
                return false;
            out = Value(number);
            return true;
        }
        case Float64: {
            quint64 bits {};
            if (!align(8) || !raw(bits))
                return false;
            double number {};
            std::memcpy(&number, &bits, sizeof(number));
            out = Value(number);
            return true;
        }
        case String: {
            QString text;
            if (!textPayload(text))
                return false;
            out = Value(text);
            return true;
        }
        case Uint8List: {
            quint32 count {};
            QByteArray data;
            if (!sizedBlock(count, 1, 1) || !bytes(count, data))
                return false;
            out = Value(data);
            return true;
        }
        case Int32List:
            return numbers<qint32, quint32>(out);
        case Int64List:
            return numbers<qint64, quint64>(out);
        case Float64List:
            return numbers<double, quint64>(out);
        case Float32List:
            return numbers<float, quint32>(out);
        case List:
            return list(out, depth);
        case Map:
            return map(out, depth);
        default:
            --m_pos; // point at the offending byte
            return fail(QStringLiteral("unknown type %1").arg(type));
        }
    }

private:
    bool enter(int depth)
    {
        // The outermost list or map is at depth 0, so at most MaxDepth levels of nested lists and
        // maps are accepted; the next level fails before its size is read.
        if (depth >= StandardCodec::MaxDepth)
            return fail(QStringLiteral("nested deeper than %1").arg(StandardCodec::MaxDepth));
        return true;
    }

    bool list(Value &out, int depth)
    {
        quint32 count {};
        // Every element takes at least one byte, which bounds what a forged size can reserve.
        if (!enter(depth) || !sizedBlock(count, 1, 1))
            return false;
        ValueList list;
        list.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            Value element;
            if (!value(element, depth + 1))
                return false;
            list.append(std::move(element));
        }
        out = Value(list);
        return true;
    }

    bool map(Value &out, int depth)
    {
        quint32 count {};
        // Each entry needs at least a key type byte and a value type byte, hence an element size
        // of 2 for the bound.
        if (!enter(depth) || !sizedBlock(count, 2, 1))
            return false;
        // A repeated key replaces the earlier value in its place, as ValueMap::insert does; the
        // index keeps that linear in the number of entries.
        ValueMap map;
        map.reserve(count);
        QHash<Value, qsizetype> index;
        QList<Value> values;
        QList<Value> keys;
        keys.reserve(count);
        values.reserve(count);
        // For example, keys a, b, a with values 1, 2, 3 give the index {a:0, b:1} and the map a→3,
        // b→2, with a kept in its first position.
        for (quint32 i = 0; i < count; ++i) {
            Value key;
            Value element;
            if (!value(key, depth + 1) || !value(element, depth + 1))
                return false;
            const auto found = index.constFind(key);
            if (found != index.constEnd()) {
                values[*found] = std::move(element);
            } else {
                index.insert(key, keys.size());
                keys.append(std::move(key));
                values.append(std::move(element));
            }
        }
        for (qsizetype i = 0; i < keys.size(); ++i)
            map.appendUnchecked(std::move(keys[i]), std::move(values[i]));
        out = Value(map);
        return true;
    }

    const QByteArray &m_in;
    qsizetype m_pos = 0;
    QString m_error;
};

void setError(QString *error, const QString &why)
{
    if (error)
        *error = why;
}

} // namespace

QByteArray StandardCodec::encode(const Value &value)
{
    QByteArray out;
    Writer(out).value(value);
    return out;
}

// A standalone value must use every byte. Any failure, leftover bytes included, puts the reason in
// *error when a pointer is given and returns no value.
std::optional<Value> StandardCodec::decode(const QByteArray &bytes, QString *error)
{
    Reader reader(bytes);
    Value value;
    if (!reader.value(value) || !reader.atEnd()) {
        setError(error, reader.error());
        return std::nullopt;
    }
    return value;
}

QByteArray StandardCodec::encodeMethodCall(const MethodCall &call)
{
    QByteArray out;
    Writer writer(out);
    // A method call is the method name as a String value followed by the arguments value, with no
    // envelope byte.
    writer.text(call.method);
    writer.value(call.arguments);
    return out;
}

std::optional<MethodCall> StandardCodec::decodeMethodCall(const QByteArray &bytes, QString *error)
{
    Reader reader(bytes);
    MethodCall call;
    if (!reader.text(call.method) || !reader.value(call.arguments) || !reader.atEnd()) {
        setError(error, reader.error());
        return std::nullopt;
    }
    return call;
}

QByteArray StandardCodec::encodeSuccess(const Value &value)
{
    QByteArray out;
    Writer writer(out);
    writer.byte(SuccessEnvelope);
    writer.value(value);
    return out;
}

QByteArray StandardCodec::encodeError(const QString &code, const std::optional<QString> &message,
                                      const Value &details)
{
    QByteArray out;
    Writer writer(out);
    writer.byte(ErrorEnvelope);
    writer.text(code);
    // An absent message is written as the Null type byte, so decodeReply can tell it apart from an
    // empty text.
    if (message)
        writer.text(*message);
    else
        writer.byte(Null);
    writer.value(details);
    return out;
}

QByteArray StandardCodec::encodeReply(const MethodResult &result)
{
    switch (result.kind()) {
    case MethodResult::Kind::Success:
        return encodeSuccess(result.value());
    case MethodResult::Kind::Error:
        return encodeError(result.errorCode(), result.errorMessage(), result.errorDetails());
    // Not-implemented has no bytes at all. The empty reply is also what the messenger gives when
    // nobody handles the channel, and decodeReply maps it back to not-implemented.
    case MethodResult::Kind::NotImplemented:
        break;
    }
    return {};
}

MethodResult StandardCodec::decodeReply(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return MethodResult::notImplemented();

    Reader reader(bytes);
    quint8 envelope {};
    // The return value is not checked because the bytes are non-empty, so the envelope byte always
    // exists.
    reader.byte(envelope);
    if (envelope == SuccessEnvelope) {
        Value value;
        if (!reader.value(value) || !reader.atEnd())
            return MethodResult::malformedReply(reader.error());
        return MethodResult::success(value);
    }
    if (envelope == ErrorEnvelope) {
        QString code;
        Value message;
        Value details;
        if (!reader.text(code) || !reader.value(message) || !reader.value(details)
            || !reader.atEnd())
            return MethodResult::malformedReply(reader.error());
        // The message was read as a general value so that Null can mark a missing message; any
        // type other than Null or String is malformed.
        if (!message.isNull() && !message.isString())
            return MethodResult::malformedReply(QStringLiteral("error message is neither text nor null"));
        return MethodResult::error(code, message.isString() ? std::optional(message.toString())
                                                            : std::nullopt,
                                   details);
    }
    return MethodResult::malformedReply(QStringLiteral("unknown reply envelope %1").arg(envelope));
}

} // namespace engine
