// engine::Value: typed reads that never fail on the wrong kind, map order and equality.

#include "valueprinter.h"

#include <engine/value.h>

#include <QTest>

using engine::Value;
using engine::ValueList;
using engine::ValueMap;

class TestValue : public QObject
{
    Q_OBJECT

private slots:
    void constructorsPickTheKind_data();
    void constructorsPickTheKind();
    void wrongKindReadsAsEmpty();
    void integerWidthsReadAsEachOther();
    void mapKeepsInsertionOrderAndReplacesInPlace();
    void findOnMapsAndOthers();
    void equality_data();
    void equality();
    void equalValuesHashAlike();
};

// int maps to Int32, but long, qint64 and unsigned map to Int64, and float widens to Double. A
// string literal becomes text, while a QByteArray becomes a Uint8List.
void TestValue::constructorsPickTheKind_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<int>("type");

    QTest::newRow("default") << Value() << int(Value::Type::Null);
    QTest::newRow("nullptr") << Value(nullptr) << int(Value::Type::Null);
    QTest::newRow("bool") << Value(false) << int(Value::Type::Bool);
    QTest::newRow("int") << Value(7) << int(Value::Type::Int32);
    QTest::newRow("qint64") << Value(qint64(7)) << int(Value::Type::Int64);
    QTest::newRow("long") << Value(7L) << int(Value::Type::Int64);
    QTest::newRow("unsigned") << Value(7u) << int(Value::Type::Int64);
    QTest::newRow("double") << Value(7.0) << int(Value::Type::Double);
    QTest::newRow("float") << Value(7.5f) << int(Value::Type::Double);
    QTest::newRow("literal") << Value("texto") << int(Value::Type::String);
    QTest::newRow("QString") << Value(QStringLiteral("texto")) << int(Value::Type::String);
    QTest::newRow("bytes") << Value(QByteArray("\x01\x02", 2)) << int(Value::Type::Uint8List);
    QTest::newRow("int32 list") << Value(QList<qint32>{1}) << int(Value::Type::Int32List);
    QTest::newRow("int64 list") << Value(QList<qint64>{1}) << int(Value::Type::Int64List);
    QTest::newRow("float64 list") << Value(QList<double>{1}) << int(Value::Type::Float64List);
    QTest::newRow("float32 list") << Value(QList<float>{1}) << int(Value::Type::Float32List);
    QTest::newRow("list") << Value(ValueList{1, "a"}) << int(Value::Type::List);
    QTest::newRow("map") << Value(ValueMap{{"a", 1}}) << int(Value::Type::Map);
}

void TestValue::constructorsPickTheKind()
{
    QFETCH(Value, value);
    QFETCH(int, type);
    // The kind is compared as an int because the data column was declared as int.
    QCOMPARE(int(value.type()), type);
}

// A read of the wrong kind returns the type's default instead of converting, so the text "12"
// reads as 0, not 12.
void TestValue::wrongKindReadsAsEmpty()
{
    const Value text("12");
    QCOMPARE(text.toInt32(), 0);
    QCOMPARE(text.toDouble(), 0.0);
    QCOMPARE(text.toBool(), false);
    QVERIFY(text.toList().isEmpty());
    QVERIFY(text.toMap().isEmpty());
    QVERIFY(text.toUint8List().isEmpty());

    const Value number(1.5);
    QCOMPARE(number.toInt64(), 0);
    QCOMPARE(number.toString(), QString());
    QVERIFY(number.toFloat64List().isEmpty());
    // A null Value reads as a null QString, not merely an empty one.
    QVERIFY(Value().toString().isNull());
}

void TestValue::integerWidthsReadAsEachOther()
{
    QCOMPARE(Value(-5).toInt64(), qint64(-5));
    // A 64-bit value read as int32 keeps its low 32 bits: 2^32 + 150 gives 150, and -1 stays -1.
    QCOMPARE(Value((qint64(1) << 32) + 150).toInt32(), 150);
    QCOMPARE(Value(qint64(-1)).toInt32(), -1);
    // isInteger covers both widths but not a whole double such as 3.0.
    QVERIFY(Value(qint64(3)).isInteger());
    QVERIFY(!Value(3.0).isInteger());
}

// Inserting an existing key replaces its value where it stands. remove reports whether the key was
// there, and later entries move up one place, as "a" goes from index 2 to index 1.
void TestValue::mapKeepsInsertionOrderAndReplacesInPlace()
{
    ValueMap map;
    map.insert("z", 1);
    map.insert(2, "two");
    map.insert("a", 3);
    map.insert("z", 9);

    QCOMPARE(map.size(), 3);
    QCOMPARE(map.at(0).first, Value("z"));
    QCOMPARE(map.at(0).second, Value(9));
    QCOMPARE(map.at(1).first, Value(2));
    QCOMPARE(map.at(2).first, Value("a"));

    QVERIFY(map.remove(2));
    QVERIFY(!map.remove(2));
    QCOMPARE(map.size(), 2);
    QCOMPARE(map.at(1).first, Value("a"));
}

// find returns a null Value both for a missing key and for a receiver that is not a map, so
// callers need not check the kind first.
void TestValue::findOnMapsAndOthers()
{
    const Value map(ValueMap{{"price", 12}, {5, "number key"}});
    QCOMPARE(map.find("price"), Value(12));
    QVERIFY(map.find("absent").isNull());
    QVERIFY(map.find("5").isNull()); // a text key does not match the integer key
    QCOMPARE(map.toMap().value(5), Value("number key"));
    QVERIFY(Value("price").find("price").isNull());
    QVERIFY(Value().find("price").isNull());
}

// Only int32 and int64 compare equal across kinds. Lists compare in order, and maps compare by
// their entries regardless of insertion order.
void TestValue::equality_data()
{
    QTest::addColumn<Value>("a");
    QTest::addColumn<Value>("b");
    QTest::addColumn<bool>("equal");

    QTest::newRow("int widths") << Value(5) << Value(qint64(5)) << true;
    QTest::newRow("int vs double") << Value(5) << Value(5.0) << false;
    QTest::newRow("int vs text") << Value(5) << Value("5") << false;
    QTest::newRow("bool vs int") << Value(true) << Value(1) << false;
    QTest::newRow("null vs empty text") << Value() << Value("") << false;
    QTest::newRow("bytes vs text") << Value(QByteArray("a")) << Value("a") << false;
    QTest::newRow("int32 list vs int64 list") << Value(QList<qint32>{1}) << Value(QList<qint64>{1}) << false;
    QTest::newRow("lists") << Value(ValueList{1, "a"}) << Value(ValueList{qint64(1), "a"}) << true;
    QTest::newRow("list order") << Value(ValueList{1, 2}) << Value(ValueList{2, 1}) << false;
    QTest::newRow("map order") << Value(ValueMap{{"a", 1}, {"b", 2}})
                               << Value(ValueMap{{"b", 2}, {"a", 1}}) << true;
    QTest::newRow("map value") << Value(ValueMap{{"a", 1}}) << Value(ValueMap{{"a", 2}}) << false;
    QTest::newRow("map size") << Value(ValueMap{{"a", 1}}) << Value(ValueMap{{"a", 1}, {"b", 1}}) << false;
}

void TestValue::equality()
{
    QFETCH(Value, a);
    QFETCH(Value, b);
    QFETCH(bool, equal);
    // Both orders are checked, so == must be symmetric.
    QCOMPARE(a == b, equal);
    QCOMPARE(b == a, equal);
}

// Hashes must agree wherever == does: across integer widths, for 0.0 and -0.0, and for maps whose
// entries were inserted in different orders.
void TestValue::equalValuesHashAlike()
{
    QCOMPARE(qHash(Value(5)), qHash(Value(qint64(5))));
    QCOMPARE(qHash(Value(0.0)), qHash(Value(-0.0)));
    QCOMPARE(qHash(Value(ValueMap{{"a", 1}, {"b", 2}})), qHash(Value(ValueMap{{"b", 2}, {"a", 1}})));
}

QTEST_APPLESS_MAIN(TestValue)
#include "tst_value.moc"
