#pragma once
// The standard binary method codec: the byte format both ends of every channel speak.
//
// A value is one type byte followed by its payload, little-endian: 0 null, 1 true, 2 false,
// 3 int32, 4 int64, 6 float64, 7 UTF-8 text, 8 uint8 list, 9 int32 list, 10 int64 list,
// 11 float64 list, 12 list, 13 map, 14 float32 list. Texts, typed lists, lists and maps start with
// a size (one byte below 254; 254 and a uint16 up to 0xFFFF; 255 and a uint32 above). Numeric
// payloads wider than a byte are aligned to their element size, counted from the start of the
// whole message, with zero padding after the size. Integers that fit 32 bits go out as int32.
//
// A method call is the name (as a text value) and the argument value. A reply is either 0 and the
// value, or 1, the error code (text), the message (text or null) and the details; an empty reply
// means not-implemented.
//
// Decoding never trusts the bytes: a truncated or corrupted message, an unknown type, a size
// beyond the end, bytes left over, or nesting deeper than MaxDepth is refused with a reason.

#include <engine/methodcall.h>
#include <engine/methodresult.h>
#include <engine/value.h>

#include <QByteArray>
#include <QString>
#include <optional>

namespace engine {

class StandardCodec
{
public:
    // At most this many lists and maps nested in one another; deeper messages are refused, so a
    // forged message cannot exhaust the stack.
    static constexpr int MaxDepth = 128;

    static QByteArray encode(const Value &value);
    // The one value that fills `bytes` exactly; nullopt (and the reason in `error`) otherwise.
    static std::optional<Value> decode(const QByteArray &bytes, QString *error = nullptr);

    static QByteArray encodeMethodCall(const MethodCall &call);
    static std::optional<MethodCall> decodeMethodCall(const QByteArray &bytes,
                                                      QString *error = nullptr);

    static QByteArray encodeSuccess(const Value &value);
    static QByteArray encodeError(const QString &code, const std::optional<QString> &message = {},
                                  const Value &details = {});
    // Encodes any result; not-implemented gives the empty reply.
    static QByteArray encodeReply(const MethodResult &result);
    // Empty bytes give not-implemented; bytes that do not decode give MethodResult::malformedReply.
    static MethodResult decodeReply(const QByteArray &bytes);
};

} // namespace engine
