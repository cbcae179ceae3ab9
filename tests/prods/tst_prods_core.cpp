// The widget-free pieces of the product and add-product screens: reading and writing numbers, the
// two product orders, the search index, the open-table counts and how an insert reply is judged.

#include "core/prod_order.h"
#include "core/prod_search.h"
#include "core/services/comanda_insert.h"
#include "core/services/mesas_abertas.h"
#include "utils/decimal.h"

#include <QtTest>

namespace {

// Builds a shared read-only product with only the code and description set; every other field
// keeps its default.
std::shared_ptr<const Prods> prod(const QString &code, const QString &descricao)
{
    Prods p;
    p.codProd = code;
    p.descricao = descricao;
    return std::make_shared<const Prods>(p);
}

// Flattens a list to its product codes in list order, so a whole ordering can be checked with one
// comparison.
QStringList codes(const RecordList<Prods> &rows)
{
    QStringList out;
    for (const auto &row : rows)
        out << row->codProd;
    return out;
}

// Builds a read-only comanda with only its table text set, which is the field MesasAbertas::from
// is fed in the table tests.
std::shared_ptr<const Comanda> comanda(const QString &mesa)
{
    Comanda c;
    c.mesa = mesa;
    return std::make_shared<const Comanda>(c);
}

} // namespace

class TestProdsCore : public QObject
{
    Q_OBJECT

private slots:
    void number_data();
    void number();
    void shortest_data();
    void shortest();
    void orders();
    void codeOrderRefusesAWrongCode();
    void codeOrderReadsWholeNumbers_data();
    void codeOrderReadsWholeNumbers();
    void search_data();
    void search();
    void tables_data();
    void tables();
    void judge_data();
    void judge();
    void lineOfALostInsert_data();
    void lineOfALostInsert();
};

// Each row pairs a text with the value decimal::number must give. The value -1 stands for
// "refused", which works because no accepted text here is negative. A comma, a second point, an
// exponent, a star, letters or an empty text are refused. Surrounding blanks and a trailing point
// are accepted, so " 2 " and "2." both read as 2.
void TestProdsCore::number_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value"); // -1 = not a number
    QTest::newRow("point") << "1.5" << 1.5;
    QTest::newRow("blanks around") << " 2 " << 2.0;
    QTest::newRow("comma") << "1,5" << -1.0;
    QTest::newRow("two points") << "1.2.3" << -1.0;
    QTest::newRow("star") << "*" << -1.0;
    QTest::newRow("empty") << "" << -1.0;
    QTest::newRow("letters") << "abc" << -1.0;
    QTest::newRow("exponent") << "1e3" << -1.0;
    QTest::newRow("trailing point") << "2." << 2.0;
}

// Checks both readers against the same row: number returns an empty optional for a refused text,
// and numberOr0 turns that same refusal into 0.0.
void TestProdsCore::number()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    const auto read = decimal::number(text);
    QCOMPARE(read.has_value(), value >= 0);
    if (read)
        QCOMPARE(*read, value);
    // The expected value comes from the same sentinel. "abc" carries -1, so numberOr0 must give
    // 0.0, while "1.5" must give 1.5 from both readers.
    QCOMPARE(decimal::numberOr0(text), value >= 0 ? value : 0.0);
}

// The values are computed in double, so 1.1 * 3 is not exactly 3.3. shortest must print the digits
// that read back as the same double, and never use an exponent. A whole value keeps a trailing
// ".0", as 13 gives "13.0".
void TestProdsCore::shortest_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 6.5 * 2 << "13.0";
    QTest::newRow("round trip") << 1.1 * 3 << "3.3000000000000003";
    QTest::newRow("small, no exponent") << 0.001 << "0.001";
    QTest::newRow("large, no exponent") << 1e20 << "100000000000000000000.0";
    QTest::newRow("zero") << 0.0 << "0.0";
}

void TestProdsCore::shortest()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    // Runs once per data row; the fee check after it does not use the row, so it repeats unchanged
    // for every row.
    QCOMPARE(decimal::shortest(value), text);
    // The fee: two decimals, halves away from zero.
    QCOMPARE(decimal::format(13.0 * 0.1, 2), QStringLiteral("1.30"));
}

// The same four products are ordered twice, first by raw description text and then by code, to
// show that the two orders differ.
void TestProdsCore::orders()
{
    RecordList<Prods> list{prod("10", "a"), prod("9", "B"), prod("100", "Ágora"), prod("2", "ab")};
    prod_order::byDescricao(list);
    // Upper case before lower case, a prefix first, accented letters after the plain alphabet.
    QCOMPARE(codes(list), (QStringList{"9", "10", "2", "100"}));
    // byCode reads codes as whole numbers, so it gives 2 < 9 < 10 < 100, where text order would
    // put "10" and "100" before "2".
    prod_order::byCode(list);
    QCOMPARE(codes(list), (QStringList{"2", "9", "10", "100"}));
}

// A code with a letter makes byCode throw, and the list must come back in its arrival order, so a
// refused sort moves nothing.
void TestProdsCore::codeOrderRefusesAWrongCode()
{
    RecordList<Prods> list{prod("10", "a"), prod("12a", "b"), prod("9", "c")};
    QVERIFY_THROWS_EXCEPTION(std::exception, prod_order::byCode(list));
    QCOMPARE(codes(list), (QStringList{"10", "12a", "9"}));
}

// Codes compare by value, so "0012" is 12 and lands after 7. A leading sign or blank is accepted.
// Values past eighteen digits still order correctly. Codes equal in value, such as "07", "7" and
// "007", keep their arrival order, so the sort is stable.
void TestProdsCore::codeOrderReadsWholeNumbers_data()
{
    QTest::addColumn<QStringList>("arrived");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("leading zeros") << QStringList{"0012", "7", "100"} << QStringList{"7", "0012", "100"};
    QTest::newRow("sign and blanks") << QStringList{"+3", " 2", "-1"} << QStringList{"-1", " 2", "+3"};
    QTest::newRow("more than eighteen digits") << QStringList{"1000000000000000000", "999999999999999999", "5"}
                                               << QStringList{"5", "999999999999999999", "1000000000000000000"};
    QTest::newRow("equal codes keep their order") << QStringList{"07", "7", "007"} << QStringList{"07", "7", "007"};
    QTest::newRow("already in order") << QStringList{"1", "2", "30"} << QStringList{"1", "2", "30"};
    // The values differ from each other in different bytes and have mixed signs, so comparing only
    // part of each number or ignoring its sign would misplace at least one code.
    QTest::newRow("codes apart in every byte, signs mixed")
        << QStringList{"4294967296", "-4294967297", "256", "-1", "0", "255", "-256", "72057594037927936"}
        << QStringList{"-4294967297", "-256", "-1", "0", "255", "256", "4294967296", "72057594037927936"};
    // Stability among other values: "7", "07" and "007" end up together after 1 and 3, still in
    // the order they arrived.
    QTest::newRow("equal codes among others keep their order") << QStringList{"7", "3", "07", "1", "007"}
                                                               << QStringList{"1", "3", "7", "07", "007"};
}

// Each row checks isSortedByCode against a plain comparison of the arrived and expected orders,
// then sorts and compares the resulting codes.
void TestProdsCore::codeOrderReadsWholeNumbers()
{
    QFETCH(QStringList, arrived);
    QFETCH(QStringList, sorted);
    RecordList<Prods> list;
    for (const QString &code : arrived)
        list.push_back(prod(code, QString()));
    // A list the load can share as it came is one the sort would leave as it is.
    QCOMPARE(prod_order::isSortedByCode(list), arrived == sorted);
    prod_order::byCode(list);
    QCOMPARE(codes(list), sorted);

    // A code that is no whole number fails the check as it fails the sort.
    list.push_back(prod(QStringLiteral("12a"), QString()));
    // The list is in order by now; appending "12a" must make isSortedByCode throw rather than
    // return false.
    QVERIFY_THROWS_EXCEPTION(std::exception, prod_order::isSortedByCode(list));
}

// The search matches codes and descriptions as written. Capitals in the query find lower-case
// text. "12" finds code 12, "BOLO 12" and code 112, and results keep the source order. Accents
// must match exactly. An empty text returns every row.
void TestProdsCore::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("capitals find lower case") << "COCA" << QStringList{"7"};
    QTest::newRow("code or description") << "12" << QStringList{"12", "120", "112"};
    // "TORTA 9" followed by code "41" gives "941", so a match may run from the end of the
    // description into the code.
    QTest::newRow("across the joint") << "941" << QStringList{"41"};
    QTest::newRow("accents kept") << "AÇAÍ" << QStringList{"12"};
    QTest::newRow("no accent folding") << "acai" << QStringList{};
    QTest::newRow("empty shows all") << "" << QStringList{"7", "12", "41", "120", "112"};
}

void TestProdsCore::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    auto rows = std::make_shared<const RecordList<Prods>>(RecordList<Prods>{
        prod("7", "coca lata"), prod("12", "AÇAÍ 500ML"), prod("41", "TORTA 9"), prod("120", "BOLO 12 FATIAS"), prod("112", "pao")});
    ProdSearchIndex index;
    index.build(rows);
    // filter returns its own result list; the size check after it shows that the built source list
    // still holds all five rows.
    QCOMPARE(codes(*index.filter(text)), found);
    QCOMPARE(rows->size(), std::size_t(5));
}

// from yields the distinct tables in ascending order with a count of comandas at each. For
// example, "9", "0", "4", "0" gives tables 0, 4, 9 counted 2, 1, 1. A text that is not a whole
// number, "1.5" included, makes the whole call throw.
void TestProdsCore::tables_data()
{
    QTest::addColumn<QStringList>("mesas");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QList<int>>("tables");
    QTest::addColumn<QList<int>>("counts");
    QTest::newRow("distinct ascending, counted") << QStringList{"9", "0", "4", "0"} << true << QList<int>{0, 4, 9} << QList<int>{2, 1, 1};
    QTest::newRow("none") << QStringList{} << true << QList<int>{} << QList<int>{};
    QTest::newRow("not a whole number") << QStringList{"4", "x"} << false << QList<int>{} << QList<int>{};
    QTest::newRow("a decimal") << QStringList{"1.5"} << false << QList<int>{} << QList<int>{};
}

void TestProdsCore::tables()
{
    QFETCH(QStringList, mesas);
    QFETCH(bool, ok);
    QFETCH(QList<int>, tables);
    QFETCH(QList<int>, counts);
    RecordList<Comanda> rows;
    for (const QString &mesa : mesas)
        rows.push_back(comanda(mesa));
    // A refused list has no result to inspect, so the row ends after the throw check.
    if (!ok) {
        QVERIFY_THROWS_EXCEPTION(std::exception, MesasAbertas::from(rows));
        return;
    }
    const MesasAbertas open = MesasAbertas::from(rows);
    QCOMPARE(QList<int>(open.tables.begin(), open.tables.end()), tables);
    QList<int> counted;
    // countAt is asked for each listed table, so the counts line up with the tables in ascending
    // order.
    for (int table : open.tables)
        counted << open.countAt(table);
    QCOMPARE(counted, counts);
}

// Only the compact reply with "777" is judged ok. The same reply with a blank added is not ok and
// hands "777" back as the message. Any other text in result becomes the message, and a null
// becomes the fixed server message. HTML, an array, an object without result, an empty result or a
// number give no message; "-" stands for none.
void TestProdsCore::judge_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message"); // "-" = none
    QTest::newRow("success") << R"({"result":["777"]})" << true << "-";
    QTest::newRow("success with blanks is not exact") << R"({"result": ["777"]})" << false << "777";
    QTest::newRow("server text") << R"({"result":["Comanda fechada"]})" << false << "Comanda fechada";
    QTest::newRow("null message") << R"({"result":[null]})" << false << "Verifique o servidor!";
    QTest::newRow("html") << "<html><body>erro</body></html>" << false << "-";
    QTest::newRow("array") << "[]" << false << "-";
    QTest::newRow("empty object") << "{}" << false << "-";
    QTest::newRow("empty result") << R"({"result":[]})" << false << "-";
    QTest::newRow("number") << R"({"result":[1]})" << false << "-";
}

void TestProdsCore::judge()
{
    QFETCH(QString, reply);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    // message is optional; value_or maps "none" onto the "-" column so both cases compare in one
    // line.
    const ComandaInsert::Outcome outcome = ComandaInsert::judge(reply);
    QCOMPARE(outcome.ok, ok);
    QCOMPARE(outcome.message.value_or(QStringLiteral("-")), message);
}

void TestProdsCore::lineOfALostInsert_data()
{
    // A row of the comanda as read back after an insert whose answer was lost, against the item
    // posted: product 7, quantity "2", observations "SEM SAL", employee 12, stamped 16-12-2026 09:15:42.
    QTest::addColumn<QString>("codProd");
    QTest::addColumn<QString>("qtde");
    QTest::addColumn<QString>("obs");
    QTest::addColumn<QString>("codVend");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("hora");
    QTest::addColumn<bool>("isLine");
    // The read-back row still counts as the posted line when the stamp comes back split into date
    // and time, kept whole in the time field, or with an ISO date. A quantity of "2.000" still
    // matches the posted "2".
    QTest::newRow("date and time split") << "7" << "2" << "SEM SAL" << "12" << "16/12/2026" << "09:15:42" << true;
    QTest::newRow("time kept as sent") << "7" << "2" << "SEM SAL" << "12" << "16/12/2026" << "16-12-2026 09:15:42" << true;
    QTest::newRow("ISO date") << "7" << "2.000" << "SEM SAL" << "12" << "2026-12-16" << "09:15:42" << true;
    // Each remaining row changes one field from the posted item, down to one second of time or a
    // missing observation, and none of them counts as the line. A time that cannot be read
    // ("9h15") fails too.
    QTest::newRow("one second earlier") << "7" << "2" << "SEM SAL" << "12" << "16/12/2026" << "09:15:41" << false;
    QTest::newRow("another day") << "7" << "2" << "SEM SAL" << "12" << "15/12/2026" << "09:15:42" << false;
    QTest::newRow("another product") << "70" << "2" << "SEM SAL" << "12" << "16/12/2026" << "09:15:42" << false;
    QTest::newRow("another quantity") << "7" << "3" << "SEM SAL" << "12" << "16/12/2026" << "09:15:42" << false;
    QTest::newRow("no observations") << "7" << "2" << "" << "12" << "16/12/2026" << "09:15:42" << false;
    QTest::newRow("another employee") << "7" << "2" << "SEM SAL" << "2" << "16/12/2026" << "09:15:42" << false;
    QTest::newRow("time unreadable") << "7" << "2" << "SEM SAL" << "12" << "16/12/2026" << "9h15" << false;
}

void TestProdsCore::lineOfALostInsert()
{
    QFETCH(QString, codProd);
    QFETCH(QString, qtde);
    QFETCH(QString, obs);
    QFETCH(QString, codVend);
    QFETCH(QString, data);
    QFETCH(QString, hora);
    QFETCH(bool, isLine);
    // The posted item holds COD_VEND as a number while the row holds it as text, so isLineOf must
    // match the employee across the two types.
    nlohmann::ordered_json item = nlohmann::ordered_json::object();
    item["NUM_COMANDA"] = "12";
    // The chained assignment gives DATA and HORA the same full stamp text, which the rows above
    // must match in their various splits.
    item["DATA"] = item["HORA"] = "16-12-2026 09:15:42";
    item["COD_PROD"] = "7";
    item["VLR_QTDE"] = "2";
    item["OBS"] = "SEM SAL";
    item["COD_VEND"] = 12;
    CmdProds row;
    row.codProd = codProd;
    row.vlrQtde = qtde;
    row.obs = obs;
    row.codVend = codVend;
    row.data = data;
    row.hora = hora;
    QCOMPARE(ComandaInsert::isLineOf(item, row), isLine);
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, enough for these widget-free checks.
QTEST_GUILESS_MAIN(TestProdsCore)
#include "tst_prods_core.moc"
