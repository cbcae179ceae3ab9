#include "platform/errors.h"
#include "platform/json.h"

#include <QStringList>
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

        // The same text through the row reader, as a member of a row.
        QString seen;
        forEachRow(JsonBytes("[{\"n\":" + json + "}]"), [&](const JsonRow &row) { seen = row.find(u"n")->toText(); });
        if (!json.startsWith('['))
            QCOMPARE(seen, text);
    }

    void assignmentFromInsideItself()
    {
        // The source lives inside the value it is assigned to: the array or object that holds it
        // must outlive the copy.
        JsonValue list = parseJson(QByteArray(R"([[1,{"a":"x"}],2])"));
        list = list.items().front();
        QCOMPARE(list.items().size(), size_t(2));
        list = list.items().back();
        QCOMPARE(list.find(u"a")->text(), QStringLiteral("x"));
        list = *list.find(u"a");
        QVERIFY(list.isString());
        QCOMPARE(list.text(), QStringLiteral("x"));

        JsonValue map = parseJson(QByteArray(R"({"inner":{"deeper":[true]}})"));
        map = JsonValue(*map.find(u"inner"));
        map = std::move(const_cast<JsonValue &>(*map.find(u"deeper")));
        QVERIFY(map.isArray());
        QVERIFY(map.items().front().toBool());

        JsonValue self = parseJson(QByteArray("[1]"));
        const JsonValue &alias = self;
        self = alias;
        QCOMPARE(self.items().front().text(), QStringLiteral("1"));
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
        // The row reader finds the same faults, also in rows it is only checking.
        QVERIFY_THROWS_EXCEPTION(FormatError, forEachRow(JsonBytes(json), [](const JsonRow &) {}));
        if (json.startsWith('[') && json.size() > 1) {
            const QByteArray afterARow = "[{\"a\":1}," + json.mid(1);
            QVERIFY_THROWS_EXCEPTION(FormatError, forEachRow(JsonBytes(afterARow), [](const JsonRow &) { throw TypeError(QStringLiteral("x")); }));
        }
    }

    void rowReaderGivesRowsInOrder()
    {
        QStringList seen;
        const JsonRowsVisit visit = forEachRow(JsonBytes(R"([{"k":"a","n":1.50,"z":null},"t",{"k":"b","k":"c"},{}])"), [&](const JsonRow &row) {
            if (!row.isObject()) {
                seen << row.kindName();
                return;
            }
            const JsonRowValue *k = row.find(u"k");
            seen << (k ? k->text() : QStringLiteral("-"));
            if (const JsonRowValue *n = row.find(u"n"))
                seen << n->kindName() + QLatin1Char(':') + n->toText();
            if (const JsonRowValue *z = row.find(u"z"))
                seen << z->kindName();
        });
        QVERIFY(visit.isArray);
        QCOMPARE(visit.count, std::size_t(4));
        QVERIFY(!visit.failure);
        QCOMPARE(seen, (QStringList{"a", "double:1.50", "Null", "String", "b", "-"}));

        // The visitor's first failure comes back; later rows are not visited.
        int visited = 0;
        const JsonRowsVisit failed = forEachRow(JsonBytes("[{},{},{}]"), [&](const JsonRow &) {
            if (++visited == 2)
                throw TypeError(QStringLiteral("segunda"));
        });
        QCOMPARE(visited, 2);
        QCOMPARE(failed.count, std::size_t(3));
        QVERIFY_THROWS_EXCEPTION(TypeError, std::rethrow_exception(failed.failure));

        const JsonRowsVisit notAList = forEachRow(JsonBytes(R"({"a":[1]})"), [](const JsonRow &) { QFAIL("visited"); });
        QVERIFY(!notAList.isArray);
        QCOMPARE(notAList.kindName, QStringLiteral("Map"));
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
