#include "platform/errors.h"
#include "platform/json.h"

#include <QTest>

using namespace platform;

class TestJson : public QObject
{
    Q_OBJECT

private slots:
    void numbersKeepTheirText_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("large integer") << QByteArray("20240115000123456") << "20240115000123456";
        QTest::newRow("trailing zero") << QByteArray("1.50") << "1.50";
        QTest::newRow("negative") << QByteArray("-3") << "-3";
        QTest::newRow("exponent") << QByteArray("1e2") << "1e2";
        QTest::newRow("inside array") << QByteArray("[ 12.0 ]") << "12.0";
    }

    void numbersKeepTheirText()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        JsonValue value = parseJson(json);
        if (value.isArray())
            value = value.items().front();
        QVERIFY(value.isNumber());
        QCOMPARE(value.toText(), text);
    }

    void objectsKeepArrivalOrderAndNulls()
    {
        const JsonValue value = parseJson(QByteArray(R"({"b":1,"a":null,"c":"x\u00e7"})"));
        QCOMPARE(value.members().size(), size_t(3));
        QCOMPARE(value.members()[0].first, QStringLiteral("b"));
        QCOMPARE(value.members()[1].first, QStringLiteral("a"));
        QVERIFY(value.find(u"a")->isNull());
        QCOMPARE(value.find(u"c")->text(), QStringLiteral("xç"));
        QVERIFY(!value.find(u"missing"));
        QCOMPARE(value.find(u"a")->toText(), QStringLiteral("null"));
    }

    void malformedTextIsAFormatError_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("html page") << QByteArray("<html><body>Erro</body></html>");
        QTest::newRow("truncated array") << QByteArray("[{\"a\":1},");
        QTest::newRow("truncated string") << QByteArray("[\"abc");
        QTest::newRow("trailing garbage") << QByteArray("[] x");
        QTest::newRow("two values") << QByteArray("{} {}");
        QTest::newRow("bad literal") << QByteArray("[tru]");
        QTest::newRow("bad number") << QByteArray("[1.2.3]");
        QTest::newRow("the word erro") << QByteArray("erro");
        QTest::newRow("deep nesting") << QByteArray(2000, '[');
    }

    void malformedTextIsAFormatError()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(FormatError, parseJson(json));
    }

    void writerKeepsKeyOrderCompact()
    {
        nlohmann::ordered_json body;
        body["documento"] = "123";
        body["acrescimo"] = "10";
        body["nulo"] = nullptr;
        QCOMPARE(toCompactJson(body), QByteArray(R"({"documento":"123","acrescimo":"10","nulo":null})"));
    }

    void roundTripThroughWriterKeepsNumbersExact()
    {
        const JsonValue value = parseJson(QByteArray(R"({"z":20240115000123456,"a":[1.5,"t"]})"));
        QCOMPARE(toCompactJson(value.toNlohmann()), QByteArray(R"({"z":20240115000123456,"a":[1.5,"t"]})"));
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
