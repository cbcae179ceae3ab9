// The standard codec: the exact bytes peers rely on, round trips of every kind, the three reply
// kinds, and refusal of broken messages without crashing or over-reading.

#include "valueprinter.h"

#include <engine/standardcodec.h>

#include <QRandomGenerator>
#include <QTest>

using engine::MethodCall;
using engine::MethodResult;
using engine::StandardCodec;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;

namespace {

// Expected wire bytes are written as hex. Adjacent string literals join before conversion, so
// groupings such as "06" "00000000000000" only set apart the type byte, the padding and the
// payload.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Wraps the text "fundo" in `depth` one-element lists, so nested(0) is the bare text and nested(2)
// is [["fundo"]]. With MaxDepth this builds the deepest value the decoder must still accept, one
// level short of the "nested too deep" row.
Value nested(int depth)
{
    Value value("fundo");
    for (int i = 0; i < depth; ++i)
        value = Value(ValueList{value});
    return value;
}

// A message touching every kind, with alignment at odd offsets.
Value richValue()
{
    // The byte list is given an explicit length of 3 so that its leading zero byte is kept. 2^40 +
    // 3 does not fit in 32 bits, which forces the int64 wire type. The key 7 shows that map keys
    // need not be text.
    return Value(ValueMap{
        {"name", "Pão de queijo ção"},
        {"price", 12.5},
        {"taraG", 150},
        {"big", (qint64(1) << 40) + 3},
        {"flags", ValueList{true, false, Value()}},
        {"bytes", QByteArray("\x00\xff\x10", 3)},
        {"i32", QList<qint32>{-1, 2, 3}},
        {"i64", QList<qint64>{qint64(1) << 50}},
        {"f64", QList<double>{1.5, -2.25}},
        {"f32", QList<float>{0.5f}},
        {7, ValueMap{{"inner", ValueList{1.0, "x"}}}},
    });
}

} // namespace

class TestStandardCodec : public QObject
{
    Q_OBJECT

private slots:
    void exactBytes_data();
    void exactBytes();
    void integerWidthOnTheWire_data();
    void integerWidthOnTheWire();
    void roundTrip_data();
    void roundTrip();
    void roundTripAtEveryAlignment_data();
    void roundTripAtEveryAlignment();
    void repeatedMapKeyKeepsTheLastValue();
    void methodCallRoundTrip();
    void replies_data();
    void replies();
    void malformedValues_data();
    void malformedValues();
    void malformedCalls_data();
    void malformedCalls();
    void malformedReplies_data();
    void malformedReplies();
    void everyTruncationIsRefused();
    void corruptedBytesNeverCrash();
};

// Each row pins the encoding byte for byte. The first byte is the type, and numbers are
// little-endian. Sizes take one byte below 254, 0xfe plus a uint16, or 0xff plus a uint32. Int32
// and float32 arrays pad to a multiple of 4. Float64 values and int64 and float64 arrays pad to a
// multiple of 8, counted from the start of the message.
void TestStandardCodec::exactBytes_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("null") << Value() << hex("00");
    QTest::newRow("true") << Value(true) << hex("01");
    QTest::newRow("false") << Value(false) << hex("02");
    QTest::newRow("int32 12") << Value(12) << hex("030c000000");
    QTest::newRow("int32 -1") << Value(-1) << hex("03ffffffff");
    QTest::newRow("int64 2^32") << Value(qint64(1) << 32) << hex("040000000001000000");
    // The type byte takes offset 0, so seven zero bytes move the payload to offset 8.
    QTest::newRow("float64 pads to 8") << Value(150.9) << hex("06" "00000000000000" "cdccccccccdc6240");
    // Here 0c, the count and 06 already take three bytes, so only five padding bytes are needed.
    QTest::newRow("float64 inside a list")
        << Value(ValueList{150.9}) << hex("0c01" "06" "0000000000" "cdccccccccdc6240");
    QTest::newRow("empty text") << Value("") << hex("0700");
    QTest::newRow("utf-8 text") << Value("ção") << hex("0705c3a7c3a36f");
    // 300 is 0x012c, written little-endian after the 0xfe marker; 70000 in the next row is
    // 0x011170 after 0xff.
    QTest::newRow("text of 300 bytes") << Value(QString(300, QLatin1Char('a')))
                                       << hex("07fe2c01") + QByteArray(300, 'a');
    QTest::newRow("text of 70000 bytes") << Value(QString(70000, QLatin1Char('b')))
                                         << hex("07ff70110100") + QByteArray(70000, 'b');
    QTest::newRow("uint8 list") << Value(QByteArray("\x01\x02", 2)) << hex("08020102");
    QTest::newRow("int32 list pads to 4") << Value(QList<qint32>{1, 2}) << hex("0902" "0000" "01000000" "02000000");
    QTest::newRow("int64 list pads to 8") << Value(QList<qint64>{1})
                                          << hex("0a01" "000000000000" "0100000000000000");
    QTest::newRow("float64 list pads to 8") << Value(QList<double>{150.9})
                                            << hex("0b01" "000000000000" "cdccccccccdc6240");
    QTest::newRow("float32 list pads to 4") << Value(QList<float>{1.5f}) << hex("0e01" "0000" "0000c03f");
    // Padding is written even when no elements follow.
    QTest::newRow("empty float64 list") << Value(QList<double>{}) << hex("0b00" "000000000000");
    QTest::newRow("list") << Value(ValueList{true, "a"}) << hex("0c02" "01" "070161");
    // Entries go out as key then value, in insertion order rather than sorted.
    QTest::newRow("map keeps insertion order") << Value(ValueMap{{"b", 1}, {"a", Value()}})
                                               << hex("0d02" "070162" "0301000000" "070161" "00");
}

// Hex strings are compared so that a mismatch prints readable bytes. The expected bytes are then
// decoded back, so each row checks both directions.
void TestStandardCodec::exactBytes()
{
    QFETCH(Value, value);
    QFETCH(QByteArray, bytes);
    QCOMPARE(StandardCodec::encode(value).toHex(), bytes.toHex());
    QString error;
    const std::optional<Value> decoded = StandardCodec::decode(bytes, &error);
    QVERIFY2(decoded.has_value(), qPrintable(error));
    QCOMPARE(*decoded, value);
}

// Every number fits a qint64, but only those in [-2^31, 2^31 - 1] may go out as type 3.
void TestStandardCodec::integerWidthOnTheWire_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<int>("typeByte");

    QTest::newRow("small") << qint64(12) << 3;
    QTest::newRow("int32 max") << qint64(2147483647) << 3;
    QTest::newRow("int32 max + 1") << qint64(2147483648LL) << 4;
    QTest::newRow("int32 min") << qint64(-2147483648LL) << 3;
    QTest::newRow("int32 min - 1") << qint64(-2147483649LL) << 4;
    QTest::newRow("2^32 + 150") << (qint64(1) << 32) + 150 << 4;
}

// Type 3 gives 1 + 4 bytes and type 4 gives 1 + 8, with no padding before an int64, unlike a
// float64. After decoding, the kind follows the wire byte, so a qint64 of 12 comes back as an
// int32.
void TestStandardCodec::integerWidthOnTheWire()
{
    QFETCH(qint64, number);
    QFETCH(int, typeByte);
    const QByteArray bytes = StandardCodec::encode(Value(number));
    QCOMPARE(int(quint8(bytes.at(0))), typeByte);
    QCOMPARE(bytes.size(), typeByte == 3 ? 5 : 9);
    const std::optional<Value> decoded = StandardCodec::decode(bytes);
    QVERIFY(decoded);
    QCOMPARE(decoded->toInt64(), number);
    QCOMPARE(decoded->isInt32(), typeByte == 3);
}

// 254 is the first text length that needs the 0xfe form, since a single size byte of 254 or 255
// would read as a marker. 65535 is the largest uint16 size, and 65536 is the first that needs
// 0xff.
void TestStandardCodec::roundTrip_data()
{
    QTest::addColumn<Value>("value");

    QTest::newRow("null") << Value();
    QTest::newRow("bool") << Value(true);
    QTest::newRow("int32 min") << Value(std::numeric_limits<qint32>::min());
    QTest::newRow("int64 max") << Value(std::numeric_limits<qint64>::max());
    QTest::newRow("int64 min") << Value(std::numeric_limits<qint64>::min());
    QTest::newRow("double") << Value(-0.1);
    QTest::newRow("infinity") << Value(std::numeric_limits<double>::infinity());
    QTest::newRow("text with emoji") << Value("caixa 😀 ✓");
    QTest::newRow("text of 254 bytes") << Value(QString(254, QLatin1Char('x')));
    QTest::newRow("text of 65535 bytes") << Value(QString(65535, QLatin1Char('x')));
    QTest::newRow("text of 65536 bytes") << Value(QString(65536, QLatin1Char('x')));
    QTest::newRow("empty bytes") << Value(QByteArray());
    QTest::newRow("int32 list") << Value(QList<qint32>{std::numeric_limits<qint32>::min(), 0, 7});
    QTest::newRow("int64 list") << Value(QList<qint64>{std::numeric_limits<qint64>::max(), -1});
    QTest::newRow("float64 list") << Value(QList<double>{0.1, 1e300});
    QTest::newRow("float32 list") << Value(QList<float>{0.1f, -3.5f});
    QTest::newRow("empty list") << Value(ValueList{});
    QTest::newRow("empty map") << Value(ValueMap{});
    QTest::newRow("map with non-text keys") << Value(ValueMap{{1, "um"}, {Value(), "nulo"}, {ValueList{1}, 2.5}});
    QTest::newRow("list of 300 values") << Value(ValueList(300, Value("v")));
    QTest::newRow("nested to the limit") << nested(StandardCodec::MaxDepth);
    QTest::newRow("rich") << richValue();
}

// type() is compared as well because == treats int32 and int64 as equal, so a change of width
// would otherwise pass.
void TestStandardCodec::roundTrip()
{
    QFETCH(Value, value);
    QString error;
    const std::optional<Value> decoded = StandardCodec::decode(StandardCodec::encode(value), &error);
    QVERIFY2(decoded.has_value(), qPrintable(error));
    QCOMPARE(*decoded, value);
    QCOMPARE(decoded->type(), value.type());
}

// Offsets 0 to 7 cover every remainder modulo 8, so every padding length from zero to seven is
// produced.
void TestStandardCodec::roundTripAtEveryAlignment_data()
{
    QTest::addColumn<int>("offset");
    for (int offset = 0; offset < 8; ++offset)
        QTest::addRow("offset %d", offset) << offset;
}

void TestStandardCodec::roundTripAtEveryAlignment()
{
    // A leading text of `offset` bytes shifts everything after it.
    QFETCH(int, offset);
    // The list header is 0c 05, and the text adds 07, its size byte and `offset` letters, so each
    // later value starts `offset` bytes further on.
    const Value value(ValueList{QString(offset, QLatin1Char('p')), richValue(), 2.5,
                                QList<float>{1.0f}, QList<qint64>{5}});
    const QByteArray bytes = StandardCodec::encode(value);
    const std::optional<Value> decoded = StandardCodec::decode(bytes);
    QVERIFY(decoded);
    QCOMPARE(*decoded, value);

    // The float64 payload sits on an 8-byte boundary of the whole message.
    const QByteArray payload = hex("0000000000000440"); // 2.5
    const qsizetype at = bytes.indexOf(payload);
    // at > 0 also fails when indexOf finds nothing and returns -1.
    QVERIFY(at > 0);
    // The remainder is taken against the whole buffer, not against the start of the double's own
    // value.
    QCOMPARE(at % 8, 0);
}

void TestStandardCodec::repeatedMapKeyKeepsTheLastValue()
{
    const std::optional<Value> decoded =
        StandardCodec::decode(hex("0d03" "070161" "0301000000" "070162" "00" "070161" "0302000000"));
    QVERIFY(decoded);
    const ValueMap &map = decoded->toMap();
    QCOMPARE(map.size(), 2);
    // The repeated key keeps the position it first took but takes the later value, the same rule
    // that ValueMap::insert follows.
    QCOMPARE(map.at(0).first, Value("a"));
    QCOMPARE(map.at(0).second, Value(2));
    QCOMPARE(map.at(1).first, Value("b"));
}

void TestStandardCodec::methodCallRoundTrip()
{
    // A call is the method name as a text value followed directly by the argument value (here
    // null), with no envelope byte.
    QCOMPARE(StandardCodec::encodeMethodCall({"ping", Value()}).toHex(), hex("070470696e6700").toHex());

    const MethodCall call{"scaleSendPriceTara", ValueMap{{"price", 12}, {"taraG", 150.9}}};
    const std::optional<MethodCall> decoded = StandardCodec::decodeMethodCall(StandardCodec::encodeMethodCall(call));
    QVERIFY(decoded);
    QCOMPARE(decoded->method, call.method);
    QCOMPARE(decoded->arguments, call.arguments);
    // The double inside the call is aligned counting the method name too.
    const QByteArray bytes = StandardCodec::encodeMethodCall(call);
    // The 18-byte name, with its 07 and size bytes, comes before the map, so the padding in front
    // of 150.9 depends on it.
    QCOMPARE(bytes.indexOf(hex("cdccccccccdc6240")) % 8, 0);
}

// A reply is 00 and the result value, or 01 and then the error code as text, the message as text
// or null, and a details value. Empty bytes mean the method is not implemented.
void TestStandardCodec::replies_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<MethodResult>("expected");

    QTest::newRow("success") << hex("000305000000") << MethodResult::success(5);
    QTest::newRow("success null") << hex("0000") << MethodResult::success();
    QTest::newRow("error") << hex("01" "07057363616c65" "0703657272" "00")
                           << MethodResult::error("scale", QStringLiteral("err"));
    QTest::newRow("error without message") << hex("01" "07057363616c65" "00" "0307000000")
                                           << MethodResult::error("scale", std::nullopt, 7);
    QTest::newRow("empty is not implemented") << QByteArray() << MethodResult::notImplemented();
}

void TestStandardCodec::replies()
{
    QFETCH(QByteArray, bytes);
    QFETCH(MethodResult, expected);
    QCOMPARE(StandardCodec::decodeReply(bytes), expected);
    // Encoding is checked as well, so notImplemented() must encode to an empty buffer, and
    // encodeError must match encodeReply byte for byte.
    QCOMPARE(StandardCodec::encodeReply(expected).toHex(), bytes.toHex());
    if (expected.isError()) {
        QCOMPARE(StandardCodec::encodeError(expected.errorCode(), expected.errorMessage(),
                                            expected.errorDetails()).toHex(),
                 bytes.toHex());
    }
}

// The larger rows declare sizes far beyond the bytes present. The last two hold a complete value
// followed by extra bytes.
void TestStandardCodec::malformedValues_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("int32 cut") << hex("030102");
    QTest::newRow("int64 cut") << hex("0401020304050607");
    // 060000 stops inside the seven padding bytes, before any payload.
    QTest::newRow("float64 cut in padding") << hex("060000");
    QTest::newRow("float64 cut in payload") << hex("0600000000000000cdcc");
    QTest::newRow("type 5") << hex("05");
    QTest::newRow("type 15") << hex("0f");
    QTest::newRow("type 255") << hex("ff");
    QTest::newRow("text past the end") << hex("07056162");
    QTest::newRow("uint16 size cut") << hex("07fe01");
    QTest::newRow("uint32 size cut") << hex("07ff0100");
    QTest::newRow("text of 4 GiB") << hex("07ffffffffff61");
    QTest::newRow("bytes past the end") << hex("0803aabb");
    QTest::newRow("int32 list past the end") << hex("0902000001000000");
    // 0x20000000 is 2^29; at 8 bytes each that is 2^32 bytes, which wraps to 0 in 32-bit
    // arithmetic, while only 8 payload bytes follow.
    QTest::newRow("float64 list of 2^29") << hex("0bff00000020" "0000" "0000000000000000");
    QTest::newRow("float32 list cut in padding") << hex("0e01");
    QTest::newRow("list of 2^31") << hex("0cff0000008000");
    QTest::newRow("list short of elements") << hex("0c0300" "01");
    QTest::newRow("map of 2^31") << hex("0dff000000800000");
    QTest::newRow("map missing a value") << hex("0d01070161");
    // A list holding a map whose "a" maps to a two-element list of null and type 5, which the row
    // "type 5" shows is refused.
    QTest::newRow("bad type deep inside") << hex("0c01" "0d01" "070161" "0c02" "00" "05");
    // Every level is well formed and ends in null, so only the depth rule can refuse these two
    // rows.
    QTest::newRow("nested too deep") << hex("0c01").repeated(StandardCodec::MaxDepth + 1) + hex("00");
    QTest::newRow("nested far too deep") << hex("0c01").repeated(100000) + hex("00");
    // A complete null followed by a second byte: decoding must consume the whole input.
    QTest::newRow("trailing byte") << hex("0000");
    QTest::newRow("trailing value") << hex("030c000000" "01");
}

void TestStandardCodec::malformedValues()
{
    QFETCH(QByteArray, bytes);
    QString error;
    QVERIFY(!StandardCodec::decode(bytes, &error).has_value());
    QVERIFY(!error.isEmpty());
}

// The argument is required even when it is null, which must still be written as 00. In "name past
// the end", the size 9 is followed by only three bytes.
void TestStandardCodec::malformedCalls_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("name not a text") << hex("030100000000");
    QTest::newRow("name past the end") << hex("0709706900");
    QTest::newRow("no argument") << hex("070470696e67");
    QTest::newRow("argument cut") << hex("070470696e6703ff");
    QTest::newRow("trailing byte") << hex("070470696e670000");
}

void TestStandardCodec::malformedCalls()
{
    QFETCH(QByteArray, bytes);
    QString error;
    QVERIFY(!StandardCodec::decodeMethodCall(bytes, &error).has_value());
    QVERIFY(!error.isEmpty());
}

// A bare 00 lacks the value that "success null" supplies. An error needs its code, a message that
// is text or null, and details, with nothing after them.
void TestStandardCodec::malformedReplies_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("unknown envelope") << hex("02");
    QTest::newRow("success without value") << hex("00");
    QTest::newRow("success trailing") << hex("000000");
    QTest::newRow("error without code") << hex("01");
    QTest::newRow("error code not a text") << hex("01030100000000" "00");
    QTest::newRow("error message an integer") << hex("01" "070163" "0301000000" "00");
    QTest::newRow("error without details") << hex("01" "070163" "00");
    QTest::newRow("error trailing") << hex("01" "070163" "00" "00" "00");
}

// decodeReply returns no optional: a broken reply becomes an error result that is marked malformed
// and carries a message.
void TestStandardCodec::malformedReplies()
{
    QFETCH(QByteArray, bytes);
    const MethodResult result = StandardCodec::decodeReply(bytes);
    QVERIFY(result.isError());
    QVERIFY(result.isMalformedReply());
    QVERIFY(result.errorMessage().has_value());
}

void TestStandardCodec::everyTruncationIsRefused()
{
    const QByteArray call = StandardCodec::encodeMethodCall({"printLabel", richValue()});
    const QByteArray reply = StandardCodec::encodeError("printer", QStringLiteral("sem papel"), richValue());
    for (qsizetype length = 0; length < call.size(); ++length)
        QVERIFY2(!StandardCodec::decodeMethodCall(call.left(length)), qPrintable(QString::number(length)));
    // Lengths start at 1 because an empty reply decodes as not implemented, not as malformed.
    for (qsizetype length = 1; length < reply.size(); ++length)
        QVERIFY2(StandardCodec::decodeReply(reply.left(length)).isMalformedReply(),
                 qPrintable(QString::number(length)));
}

void TestStandardCodec::corruptedBytesNeverCrash()
{
    // Whatever the damage, decoding ends with a value or a refusal; run under a sanitizer this
    // also proves that nothing reads past the buffer.
    const QByteArray original = StandardCodec::encodeMethodCall({"secondScreenConsumidos", richValue()});
    // The fixed seed makes every run damage the same positions, so a failure can be repeated.
    QRandomGenerator random(20240611);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = original;
        const int flips = 1 + random.bounded(4);
        for (int i = 0; i < flips; ++i)
            bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
        QString error;
        if (!StandardCodec::decodeMethodCall(bytes, &error)) {
            QVERIFY(!error.isEmpty());
            ++refused;
        }
        // The reply result is ignored; for it, only returning without a crash matters.
        StandardCodec::decodeReply(bytes);
    }
    // At least one of the 3000 damaged calls must be refused, so that the rounds are shown to
    // reach the decoder's checks.
    QVERIFY(refused > 0);
}

QTEST_APPLESS_MAIN(TestStandardCodec)
#include "tst_standardcodec.moc"
