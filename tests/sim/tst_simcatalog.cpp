// The catalogue writes of the simulator: categories, product links and observations, their
// refusals, the slash that tells an added observation, failAtRow, reads after writes and reset.
#include "simtestjson.h"
#include "storesimfixture.h"

#include <QtTest>

using storesim::Json;

namespace {

// Every simulator function is reached by appending its name and its arguments to this path.
const QString base = QStringLiteral("/datasnap/rest/tvesmar/");
// Body of an accepted write. Tests compare it byte for byte, so the simulator must answer with
// exactly this text.
const QByteArray ok = R"({"result":["777"]})";

// dump() without an indent gives the one-line form that is sent as the request body.
QByteArray compact(const Json &json)
{
    return QByteArray::fromStdString(json.dump());
}

// Returns a pointer into rows to the first row whose key holds exactly this string, or nullptr
// when no row does. A missing key reads as null and never matches, and a number 101 does not match
// "101". The pointer lives only as long as rows does.
const Json *find(const Json &rows, const char *key, const std::string &value)
{
    for (const Json &row : rows) {
        if (row.value(key, Json()) == value)
            return &row;
    }
    return nullptr;
}

} // namespace

class TestSimCatalog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_sim.start()); }
    // The simulator is started once, but reset before every test, so one test's writes never show
    // up in the next.
    void init() { QVERIFY(m_sim.reset()); }

    void categoriesAddAndChange()
    {
        // A row without COD_CATEGORIA is an add; the later read expects it to have been given code
        // 11.
        const Json nova = Json::array({Json{{"DESCRICAO", "FESTAS"}, {"IMAGEM_BASE64", "iVBORw0KGgo="}, {"CHK_ATIVO", "T"}, {"ORDEM", "1"}}});
        QCOMPARE(m_sim.post(base + "func_PostCategorias/T", compact(nova)).body, ok);
        // SAZONAIS renamed, picture stays null; the products of category 1 follow a rename.
        const Json muda = Json::array({Json{{"COD_CATEGORIA", "9"}, {"DESCRICAO", "VERAO"}, {"IMAGEM_BASE64", nullptr},
                                            {"CHK_ATIVO", "F"}, {"ORDEM", "3"}},
                                       Json{{"COD_CATEGORIA", "1"}, {"DESCRICAO", "PAES"}, {"IMAGEM_BASE64", nullptr},
                                            {"CHK_ATIVO", "T"}, {"ORDEM", "1"}}});
        // The first read fills the cache; the write must drop it.
        QVERIFY(find(parsed(m_sim.get(base + "func_GetCategorias/T").body), "COD_CATEGORIA", "11"));
        // Both rows carry a COD_CATEGORIA, so both are changes to existing categories, not adds.
        QCOMPARE(m_sim.post(base + "func_PostCategorias/T", compact(muda)).body, ok);
        const Json cats = parsed(m_sim.get(base + "func_GetCategorias/T").body);
        const Json *added = find(cats, "COD_CATEGORIA", "11");
        QVERIFY(added);
        QCOMPARE(text(added->at("DESCRICAO")), QStringLiteral("FESTAS"));
        const Json *changed = find(cats, "COD_CATEGORIA", "9");
        QCOMPARE(text(changed->at("DESCRICAO")), QStringLiteral("VERAO"));
        QVERIFY(changed->at("IMAGEM_BASE64").is_null());
        QCOMPARE(text(changed->at("CHK_ATIVO")), QStringLiteral("F"));
        const Json prods = parsed(m_sim.get(base + "func_GetProdutos/T/COD_TIPO_PROD in (0,4)").body);
        // Product 101 lies in category 1, so its joined category name reads the new name after the
        // change.
        QCOMPARE(text(find(prods, "cod_prod", "101")->at("cat_descricao")), QStringLiteral("PAES"));

        // After a reset the added category 11 is gone, so adds do not survive the return to the
        // seed.
        QVERIFY(m_sim.reset());
        QVERIFY(!find(parsed(m_sim.get(base + "func_GetCategorias/T").body), "COD_CATEGORIA", "11"));
    }

    void categoryRefusals_data()
    {
        QTest::addColumn<QByteArray>("body");
        // page is true when the body is not a JSON array of objects. The simulator then answers
        // with a 500 page instead of a refusal inside result.
        QTest::addColumn<bool>("page");
        // Each row with page false breaks one field rule: an unknown code, an empty name, a flag
        // other than T or F, a non-numeric order, a picture that is not valid base64, or an order
        // sent as a number instead of a string.
        QTest::newRow("unknown code") << QByteArray(R"([{"COD_CATEGORIA":"99","DESCRICAO":"X","IMAGEM_BASE64":null,"CHK_ATIVO":"T","ORDEM":"1"}])") << false;
        QTest::newRow("empty name") << QByteArray(R"([{"DESCRICAO":"","IMAGEM_BASE64":"","CHK_ATIVO":"T","ORDEM":"1"}])") << false;
        QTest::newRow("bad flag") << QByteArray(R"([{"DESCRICAO":"X","IMAGEM_BASE64":"","CHK_ATIVO":"S","ORDEM":"1"}])") << false;
        QTest::newRow("bad order") << QByteArray(R"([{"DESCRICAO":"X","IMAGEM_BASE64":"","CHK_ATIVO":"T","ORDEM":"um"}])") << false;
        QTest::newRow("bad base64") << QByteArray(R"([{"DESCRICAO":"X","IMAGEM_BASE64":"@@@","CHK_ATIVO":"T","ORDEM":"1"}])") << false;
        QTest::newRow("number") << QByteArray(R"([{"DESCRICAO":"X","IMAGEM_BASE64":"","CHK_ATIVO":"T","ORDEM":1}])") << false;
        QTest::newRow("object") << QByteArray(R"({"DESCRICAO":"X"})") << true;
        QTest::newRow("not json") << QByteArray("x") << true;
        QTest::newRow("array of texts") << QByteArray(R"(["a"])") << true;
    }

    void categoryRefusals()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, page);
        const StoreSimReply reply = m_sim.post(base + "func_PostCategorias/T", body);
        if (page) {
            QCOMPARE(reply.status, 500);
            QVERIFY(!isJson(reply.body));
        } else {
            QCOMPARE(reply.status, 200);
            const Json answer = parsed(reply.body);
            // A refusal is a 200 whose first result entry is anything other than the ok text.
            QVERIFY(answer.at("result").at(0) != "777");
        }
        // In both cases the list still has its 10 seed categories, so a refused body adds nothing.
        QCOMPARE(parsed(m_sim.get(base + "func_GetCategorias/T").body).size(), size_t(10));
    }

    void productLinks()
    {
        // "7" finds a product coded 7 whatever its zeros; "" takes it out of every category.
        const Json rows = Json::array({Json{{"COD_PROD", "101"}, {"COD_CATEGORIA", "2"}}, Json{{"COD_PROD", "102"}, {"COD_CATEGORIA", ""}}});
        // An empty COD_CATEGORIA unlinks product 102, which then reads back an empty
        // cod_categoria.
        QCOMPARE(m_sim.post(base + "func_PostProdutos/T", compact(rows)).body, ok);
        const Json prods = parsed(m_sim.get(base + "func_GetProdutos/T/COD_TIPO_PROD in (0,4)").body);
        QCOMPARE(text(find(prods, "cod_prod", "101")->at("cod_categoria")), QStringLiteral("2"));
        QCOMPARE(text(find(prods, "cod_prod", "101")->at("cat_descricao")), QStringLiteral("BEBIDAS"));
        QCOMPARE(text(find(prods, "cod_prod", "102")->at("cod_categoria")), QString());

        const Json unknown = Json::array({Json{{"COD_PROD", "103"}, {"COD_CATEGORIA", "1"}}, Json{{"COD_PROD", "999999"}, {"COD_CATEGORIA", "1"}}});
        // Because product code 999999 is unknown, the whole batch is answered with a refusal.
        QVERIFY(parsed(m_sim.post(base + "func_PostProdutos/T", compact(unknown)).body).at("result").at(0) != "777");
    }

    void failAtRow()
    {
        StoreSimFault fault;
        // With failAtRow 2, row 1 is applied before row 2 fails. The reply names the line, and 102
        // keeps its seed category 1.
        fault.failAtRow = 2;
        QVERIFY(m_sim.setFault(QStringLiteral("func_PostProdutos"), fault));
        const Json rows = Json::array({Json{{"COD_PROD", "101"}, {"COD_CATEGORIA", "3"}}, Json{{"COD_PROD", "102"}, {"COD_CATEGORIA", "3"}},
                                       Json{{"COD_PROD", "103"}, {"COD_CATEGORIA", "3"}}});
        QCOMPARE(m_sim.post(base + "func_PostProdutos/T", compact(rows)).body, QByteArray(R"({"result":["Falha na linha 2"]})"));
        const Json prods = parsed(m_sim.get(base + "func_GetProdutos/T/COD_TIPO_PROD in (0,4)").body);
        QCOMPARE(text(find(prods, "cod_prod", "101")->at("cod_categoria")), QStringLiteral("3"));
        QCOMPARE(text(find(prods, "cod_prod", "102")->at("cod_categoria")), QStringLiteral("1"));
    }

    void observations()
    {
        // Filter for active observations that have a department; rows switched off drop out of it.
        const QString filter = QStringLiteral("func_GetObservacoes/T/ID_DEPARTAMENTO IS NOT NULL and (CHK_ATIVO='T' or CHK_ATIVO is null)");
        // The count is taken before the writes. One add (+1) and one switch-off (−1) must leave it
        // the same.
        const size_t before = parsed(m_sim.get(base + filter).body).size();
        // With the slash: an add; without: a flag.
        const Json add = Json::array({Json{{"OBSERVACAO", "  "}, {"ID_DEPARTAMENTO", "7"}}});
        QCOMPARE(m_sim.post(base + "func_PostObservacoes/T/", compact(add)).body, ok);
        const Json off = Json::array({Json{{"COD_OBS", "1"}, {"CHK_ATIVO", "F"}}});
        QCOMPARE(m_sim.post(base + "func_PostObservacoes/T", compact(off)).body, ok);
        const Json rows = parsed(m_sim.get(base + filter).body);
        QCOMPARE(rows.size(), before);
        QVERIFY(!find(rows, "COD_OBS", "1"));
        const Json *added = find(rows, "COD_OBS", "26");
        QVERIFY(added);
        QCOMPARE(text(added->at("ID_DEPARTAMENTO")), QStringLiteral("7"));
        QCOMPARE(text(added->at("CHK_ATIVO")), QStringLiteral("T"));

        // The forms swapped are refused.
        QVERIFY(parsed(m_sim.post(base + "func_PostObservacoes/T", compact(add)).body).at("result").at(0) != "777");
        QVERIFY(parsed(m_sim.post(base + "func_PostObservacoes/T/", compact(off)).body).at("result").at(0) != "777");
        // Anything after the slash, or an object body instead of an array, gets a 500 page.
        QCOMPARE(m_sim.post(base + "func_PostObservacoes/T/x", compact(off)).status, 500);
        QCOMPARE(m_sim.post(base + "func_PostObservacoes/T/", "{}").status, 500);
    }

    void departments()
    {
        const Json rows = parsed(m_sim.get(base + "func_GetDepartamentos/T").body);
        // The seed has 7 departments, each with exactly these two keys in this order.
        QCOMPARE(rows.size(), size_t(7));
        QCOMPARE(keysOf(rows[0]), (QStringList{"COD_DEPART", "DESCRICAO"}));
    }

private:
    StoreSimFixture m_sim;
};

QTEST_GUILESS_MAIN(TestSimCatalog)
#include "tst_simcatalog.moc"
