/*
 * Checks the JSON layer from two sides: parseJson builds a JsonValue tree, and forEachRow walks a
 * top-level list one row at a time, hands each row to a visitor as a JsonRow, and returns a
 * JsonRowsVisit summary. Most tests give both readers the same bytes and require the same
 * readings: number text kept as written, keys found whatever their spacing or escapes, texts
 * decoded as QString::fromUtf8 decodes them, and the same FormatError on malformed input. Other
 * tests cover assignment from a value nested inside its own target, member order and nulls,
 * visitor failures, and toCompactJson keeping key order and exact numbers.
 */
#include "platform/errors.h"
#include "platform/json.h"

#include <QStringList>
#include <QTest>

using namespace platform;

class TestJson : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs raw JSON with the text toText must return, and each is a case a round trip
    // through double would change: 20240115000123456 is above 2^53, so a double cannot hold it
    // exactly, and 1.50 would lose its trailing zero.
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
        // The array row wraps the number in brackets, so its single item is the number under test.
        if (value.isArray())
            value = value.items().front();
        QVERIFY(value.isNumber());
        QCOMPARE(value.toText(), text);

        // The same text through the row reader, as a member of a row.
        QString seen;
        // Puts the json in as the value of member n of a one-row list; for the array row this
        // makes n an array, so the comparison below skips that row.
        forEachRow(JsonBytes("[{\"n\":" + json + "}]"), [&](const JsonRow &row) { seen = row.find(u"n")->toText(); });
        if (!json.startsWith('['))
            QCOMPARE(seen, text);
    }

    void assignmentFromInsideItself()
    {
        // The source lives inside the value it is assigned to: the array or object that holds it
        // must outlive the copy.
        JsonValue list = parseJson(QByteArray(R"([[1,{"a":"x"}],2])"));
        // After this line list is [1,{"a":"x"}], which has two items; back() then gives the object
        // and find gives the string x.
        list = list.items().front();
        QCOMPARE(list.items().size(), size_t(2));
        list = list.items().back();
        QCOMPARE(list.find(u"a")->text(), QStringLiteral("x"));
        list = *list.find(u"a");
        QVERIFY(list.isString());
        QCOMPARE(list.text(), QStringLiteral("x"));

        JsonValue map = parseJson(QByteArray(R"({"inner":{"deeper":[true]}})"));
        map = JsonValue(*map.find(u"inner"));
        // find returns a pointer to const, so the const_cast is what allows a move from a member
        // of map into map itself; map must still end up holding [true].
        map = std::move(const_cast<JsonValue &>(*map.find(u"deeper")));
        QVERIFY(map.isArray());
        QVERIFY(map.items().front().toBool());

        JsonValue self = parseJson(QByteArray("[1]"));
        const JsonValue &alias = self;
        // Self-assignment through an alias must leave the value unchanged.
        self = alias;
        QCOMPARE(self.items().front().text(), QStringLiteral("1"));
    }

    void objectsKeepArrivalOrderAndNulls()
    {
        const JsonValue value = parseJson(QByteArray(R"({"b":1,"a":null,"c":"x\u00e7"})"));
        QCOMPARE(value.members().size(), size_t(3));
        // Members keep the order they were written in, b before a, and are not sorted by key.
        QCOMPARE(value.members()[0].first, QStringLiteral("b"));
        QCOMPARE(value.members()[1].first, QStringLiteral("a"));
        // A member whose value is null is present, so find returns a pointer to a null value,
        // unlike the missing key checked below.
        QVERIFY(value.find(u"a")->isNull());
        QCOMPARE(value.find(u"c")->text(), QStringLiteral("xç"));
        QVERIFY(!value.find(u"missing"));
        // toText of a null value gives the word null.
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
        // 2000 opening brackets with nothing to close them.
        QTest::newRow("deep nesting") << QByteArray(2000, '[');
        // A text followed by a colon where a comma belongs: the row reader once took the text
        // and read the next member from outside its row.
        QTest::newRow("colon after a text") << QByteArray("[{\"a\":\"x\":\"y\"},\"b\":\"z\"}]");
        QTest::newRow("colon after a spaced text") << QByteArray("[{\"a\":\"x\" :\"y\"},\"b\":\"z\"}]");
        QTest::newRow("colon after a product's text") << QByteArray("[{\"cod_prod\":\"1\",\"descricao\":\"PAO\":\"X\"},\"vlr_preco_real\":\"9.99\"}]");
        QTest::newRow("text then bracket") << QByteArray("[{\"a\":\"x\"]]");
        QTest::newRow("text then text") << QByteArray("[{\"a\":\"x\" \"b\"}]");
        QTest::newRow("text then letter") << QByteArray("[{\"a\":\"x\"y\"}]");
        QTest::newRow("text then number") << QByteArray("[{\"a\":\"x\"1}]");
        // The input stops right after a string value, with the object and the list still open.
        QTest::newRow("text at the end") << QByteArray("[{\"a\":\"x\"");
        QTest::newRow("text then trailing comma") << QByteArray("[{\"a\":\"x\",}]");
    }

    void malformedTextIsAFormatError()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(FormatError, parseJson(json));
        // The row reader finds the same faults, also in rows it is only checking.
        QVERIFY_THROWS_EXCEPTION(FormatError, forEachRow(JsonBytes(json), [](const JsonRow &) {}));
        if (json.startsWith('[') && json.size() > 1) {
            // mid(1) drops the leading bracket, so "[tru]" becomes "[{"a":1},tru]" and the fault
            // comes after a valid row.
            const QByteArray afterARow = "[{\"a\":1}," + json.mid(1);
            // The visitor throws on the first row, so every later row is only checked; the format
            // fault must still be thrown as FormatError and must not be hidden behind the
            // TypeError the visitor raised.
            QVERIFY_THROWS_EXCEPTION(FormatError, forEachRow(JsonBytes(afterARow), [](const JsonRow &) { throw TypeError(QStringLiteral("x")); }));
        }
    }

    void rowReaderGivesRowsInOrder()
    {
        QStringList seen;
        // The rows are an object with k, n and z, a bare string, an object with k written twice,
        // and an empty object.
        const JsonRowsVisit visit = forEachRow(JsonBytes(R"([{"k":"a","n":1.50,"z":null},"t",{"k":"b","k":"c"},{}])"), [&](const JsonRow &row) {
            if (!row.isObject()) {
                seen << row.kindName();
                return;
            }
            const JsonRowValue *k = row.find(u"k");
            // For the row with k twice, "b" is expected, so find returns the first occurrence of a
            // key.
            seen << (k ? k->text() : QStringLiteral("-"));
            if (const JsonRowValue *n = row.find(u"n"))
                seen << n->kindName() + QLatin1Char(':') + n->toText();
            if (const JsonRowValue *z = row.find(u"z"))
                seen << z->kindName();
        });
        QVERIFY(visit.isArray);
        // count includes the non-object row.
        QCOMPARE(visit.count, std::size_t(4));
        QVERIFY(!visit.failure);
        // Traced: "a", then n as double:1.50 and z as Null, "String" for the bare row, "b" for the
        // duplicate, and "-" for the empty object.
        QCOMPARE(seen, (QStringList{"a", "double:1.50", "Null", "String", "b", "-"}));

        // The visitor's first failure comes back; later rows are not visited.
        int visited = 0;
        // The visitor throws on the second row. The exception is stored in failure rather than
        // thrown, and count still reaches 3 because the third row is read, though it is not
        // visited.
        const JsonRowsVisit failed = forEachRow(JsonBytes("[{},{},{}]"), [&](const JsonRow &) {
            if (++visited == 2)
                throw TypeError(QStringLiteral("segunda"));
        });
        QCOMPARE(visited, 2);
        QCOMPARE(failed.count, std::size_t(3));
        QVERIFY_THROWS_EXCEPTION(TypeError, std::rethrow_exception(failed.failure));

        // A top-level object is no list: no row is visited, isArray is false, and kindName gives
        // its kind as Map.
        const JsonRowsVisit notAList = forEachRow(JsonBytes(R"({"a":[1]})"), [](const JsonRow &) { QFAIL("visited"); });
        QVERIFY(!notAList.isArray);
        QCOMPARE(notAList.kindName, QStringLiteral("Map"));
    }

    void rowKeysAreFoundWhateverTheirSpacing_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("compact") << QByteArray("[{\"k\":\"a\",\"q\\\"x\":1,\"\":\"e\",\"\\u00e7\":\"c\"}]");
        QTest::newRow("blanks around the colon") << QByteArray("[{ \"k\" : \"a\" ,\n\t\"q\\\"x\"\r\n:\t1 , \"\" :\"e\", \"\\u00e7\" : \"c\" }]");
        // The extra leading key is z followed by an escaped backslash, so the backslash just
        // before its closing quote must not be read as escaping that quote.
        QTest::newRow("key ending in a backslash pair") << QByteArray("[{\"z\\\\\":\"w\",\"k\":\"a\",\"q\\\"x\":1,\"\":\"e\",\"\\u00e7\":\"c\"}]");
    }

    void rowKeysAreFoundWhateverTheirSpacing()
    {
        // A key is read where it stands in the text, between its quotes, unless it holds an
        // escape; blanks around the colon must not change which key a value belongs to.
        QFETCH(QByteArray, json);
        QStringList seen;
        forEachRow(JsonBytes(json), [&](const JsonRow &row) {
            for (QStringView key : {QStringView(u"k"), QStringView(u"q\"x"), QStringView(u""), QStringView(u"\u00e7")})
                seen << (row.find(key) ? row.find(key)->toText() : QStringLiteral("-"));
        });
        QCOMPARE(seen, (QStringList{"a", "1", "e", "c"}));
    }

    void rowValuesReadAsTheTreeReadsThem()
    {
        // Escapes are found by one pass ahead through the text: values with and without them,
        // side by side in any order and in keys too, must each read as the tree reads them.
        QByteArray json = "[";
        for (int i = 0; i < 200; ++i) {
            const QByteArray n = QByteArray::number(i);
            // Written without raw strings: moc reads this file too.
            if (i % 3 == 0)
                json += "{\"a\":\"p" + n + "\",\"b\":\"q\\\"uote" + n + "\",\"c\\u0021\":\"x\",\"d\":\"\\\\" + n + "\"},";
            else if (i % 3 == 1)
                json += "{\"a\":\"e\\u00e7" + n + "\",\"b\":\"plain" + n + "\",\"c!\":\"y\\n\",\"d\":\"z\"},";
            else
                json += "{ \"a\" : \"s" + n + "\" , \"b\" : \"t\" , \"c!\" : \"\\/\" , \"d\" : \"" + n + "\\\\\" },";
        }
        // Turns the trailing comma into the closing bracket.
        json.back() = ']';
        const JsonValue tree = parseJson(json);
        QStringList fromRows, fromTree;
        forEachRow(JsonBytes(json), [&](const JsonRow &row) {
            for (QStringView key : {QStringView(u"a"), QStringView(u"b"), QStringView(u"c!"), QStringView(u"d")})
                fromRows << row.find(key)->text();
        });
        for (const JsonValue &row : tree.items()) {
            for (QStringView key : {QStringView(u"a"), QStringView(u"b"), QStringView(u"c!"), QStringView(u"d")})
                fromTree << row.find(key)->text();
        }
        // 200 rows times four keys.
        QCOMPARE(fromRows.size(), 800);
        QCOMPARE(fromRows, fromTree);
        // Index 1 is b of row 0, where the \" escape reads as a quote.
        QCOMPARE(fromRows[1], QStringLiteral("q\"uote0"));
        // Index 7 is d of row 1, the plain z.
        QCOMPARE(fromRows[7], QStringLiteral("z"));
    }

    // Lists of flat rows are read by a scan of their own; a row it cannot take, however late,
    // sends the whole text to the general reader. Both must read every value as the tree does.
    void flatAndGeneralListsReadAlike_data()
    {
        // Each row of the table is the 51st row, appended after 50 flat rows.
        QTest::addColumn<QByteArray>("last");
        QTest::newRow("flat to the end") << QByteArray("{\"t\":\"fim\",\"n\":7}");
        QTest::newRow("blanks everywhere") << QByteArray(" { \"t\" :\t\"fim\" ,\r\n \"n\" : -0.25 } ");
        QTest::newRow("an escape in the last row") << QByteArray("{\"t\":\"f\\\"im\",\"n\":7}");
        QTest::newRow("an escaped key in the last row") << QByteArray("{\"\\u0074\":\"fim\",\"n\":7}");
        QTest::newRow("an exponent in the last row") << QByteArray("{\"t\":\"fim\",\"n\":7e2}");
        QTest::newRow("a nested value in the last row") << QByteArray("{\"t\":[1,{\"a\":null}],\"n\":7}");
        QTest::newRow("a last row that is no object") << QByteArray("\"fim\"");
        QTest::newRow("an empty last row") << QByteArray("{}");
        QTest::newRow("a tab inside a text") << QByteArray("{\"t\":\"f\tim\",\"n\":7}");
        QTest::newRow("a long number") << QByteArray("{\"t\":\"fim\",\"n\":123456789012345678901234567890}");
    }

    void flatAndGeneralListsReadAlike()
    {
        QFETCH(QByteArray, last);
        QByteArray json = "[";
        // Each flat row holds a text, a number ending in .5, both booleans, a null and a raw UTF-8
        // ç.
        for (int i = 0; i < 50; ++i)
            json += "{\"t\":\"a" + QByteArray::number(i) + "\",\"n\":" + QByteArray::number(i) + ".5,\"b\":true,\"f\":false,\"z\":null,\"u\":\"\xc3\xa7\"},";
        json += last + "]";
        QStringList fromRows, fromTree;
        const QStringView keys[] = {u"t", u"n", u"b", u"f", u"z", u"u"};
        // show prints kind:text, or - for a missing key; it is generic so it takes both the row
        // reader's values and the tree's.
        const auto show = [](const auto *value) { return value ? value->kindName() + QLatin1Char(':') + value->toText() : QStringLiteral("-"); };
        bool parsed = true;
        JsonValue tree;
        try {
            tree = parseJson(json);
        } catch (const FormatError &) {
            parsed = false;
        }
        // A text the tree rejects only requires the row reader to reject it too.
        if (!parsed) {
            QVERIFY_THROWS_EXCEPTION(FormatError, forEachRow(JsonBytes(json), [](const JsonRow &) {}));
            return;
        }
        const JsonRowsVisit visit = forEachRow(JsonBytes(json), [&](const JsonRow &row) {
            if (!row.isObject()) {
                fromRows << row.kindName();
                return;
            }
            for (QStringView key : keys)
                fromRows << show(row.find(key));
        });
        // 50 flat rows plus the last one.
        QCOMPARE(visit.count, std::size_t(51));
        for (const JsonValue &row : tree.items()) {
            if (!row.isObject()) {
                fromTree << row.kindName();
                continue;
            }
            for (QStringView key : keys)
                fromTree << show(row.find(key));
        }
        QCOMPARE(fromRows, fromTree);
        // Row 0 spelled out: 0.5 keeps its text, null reads as null, and the raw bytes decode to
        // ç.
        QCOMPARE(fromRows.mid(0, 6), (QStringList{"String:a0", "double:0.5", "bool:true", "bool:false", "Null:null", "String:\u00e7"}));
    }

    void rowTextsAreOrdinaryStrings()
    {
        // Texts of many rows share blocks; each must still behave as a QString of its own: outlive
        // the walk, end in a zero, copy itself out when changed, and read as QString::fromUtf8.
        const QString longText(3000, QLatin1Char('x'));
        QByteArray json = "[";
        for (int i = 0; i < 300; ++i)
            json += QStringLiteral(R"({"a":"a%1","b":"ação %1","c":"\ufeffbom","f":"x\ufeffy","d":"%2","e":"UN"},)").arg(i).arg(i == 7 ? longText : QString()).toUtf8();
        json.back() = ']';
        std::vector<QString> texts;
        forEachRow(JsonBytes(json), [&](const JsonRow &row) {
            for (QStringView key : {u"a", u"b", u"c", u"d", u"e", u"f"})
                texts.push_back(row.find(key)->text());
        });
        // 300 rows times six keys.
        QCOMPARE(texts.size(), size_t(1800));
        QCOMPARE(texts[0], QStringLiteral("a0"));
        QCOMPARE(texts[1], QString::fromUtf8("ação 0"));
        // U+FEFF as QString::fromUtf8 (and so the tree) reads it: dropped at the start, kept inside.
        QCOMPARE(texts[2], QString::fromUtf8("\xEF\xBB\xBF" "bom"));
        QCOMPARE(texts[5], QString::fromUtf8("x\xEF\xBB\xBFy"));
        // x, U+FEFF and y make three UTF-16 units.
        QCOMPARE(texts[5].size(), 3);
        QCOMPARE(parseJson(QByteArray(R"(["\ufeffbom","x\ufeffy"])")).items()[0].text(), texts[2]);
        // Index 7*6+3 is d of row 7, the long text.
        QCOMPARE(texts[7 * 6 + 3], longText);
        QVERIFY(texts[3].isEmpty());
        // Index 1798 is e of the last row: 299*6+4.
        QCOMPARE(texts[1798], QStringLiteral("UN"));
        // Reading utf16() up to its terminator must give back the whole string, so each text must
        // end in a zero right after its last character.
        for (const QString &text : texts)
            QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(text.utf16())), text);

        // Changing one text leaves its neighbours in the block alone.
        texts[0].append(QStringLiteral("XYZ"));
        // texts[6] is a of row 1 ("a1"); it becomes #1, while b of row 1 at index 7 stays
        // unchanged.
        texts[6].replace(0, 1, QStringLiteral("#"));
        QCOMPARE(texts[0], QStringLiteral("a0XYZ"));
        QCOMPARE(texts[1], QString::fromUtf8("ação 0"));
        QCOMPARE(texts[6], QStringLiteral("#1"));
        QCOMPARE(texts[7], QString::fromUtf8("ação 1"));

        // The last holder of a block may grow in place.
        QString last = texts[7];
        // Clearing texts drops every other holder of the shared block, which leaves last as its
        // only holder.
        texts.clear();
        last.append(QString(500, QLatin1Char('y')));
        // "ação 1" is six characters; adding 500 makes 506.
        QCOMPARE(last.size(), 506);
        QVERIFY(last.startsWith(QString::fromUtf8("ação 1")));
        QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(last.utf16())), last);
    }

    void writerKeepsKeyOrderCompact()
    {
        // ordered_json keeps insertion order, so documento stays first even though acrescimo sorts
        // before it.
        nlohmann::ordered_json body;
        body["documento"] = "123";
        body["acrescimo"] = "10";
        body["nulo"] = nullptr;
        QCOMPARE(toCompactJson(body), QByteArray(R"({"documento":"123","acrescimo":"10","nulo":null})"));
    }

    void roundTripThroughWriterKeepsNumbersExact()
    {
        const JsonValue value = parseJson(QByteArray(R"({"z":20240115000123456,"a":[1.5,"t"]})"));
        // The large integer comes back out through toNlohmann with every digit, not rounded as a
        // double would be.
        QCOMPARE(toCompactJson(value.toNlohmann()), QByteArray(R"({"z":20240115000123456,"a":[1.5,"t"]})"));
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
