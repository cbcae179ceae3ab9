// A whole order played against the simulator, the writes' refusals, malformed bodies and
// the reset to the seed.
#include "simtestjson.h"
#include "storesimfixture.h"

#include <QTcpSocket>
#include <QtTest>

using storesim::Json;

namespace {

const QString base = QStringLiteral("/datasnap/rest/tvesmar/");
const QByteArray ok = R"({"result":["777"]})";

// The insert body exactly as the terminal forms it: [[header],[item]].
QByteArray insertBody(int comanda, int mesa, const QString &codProd, const QString &qtde, const QString &preco,
                      const QString &total)
{
    Json header = Json::object();
    header["NUM_COMANDA"] = QString::number(comanda).toStdString();
    header["CHK_BAIXA"] = "F";
    header["COD_LOJA"] = "1";
    header["FLG_TIPO_DOC"] = "C";
    header["DATA"] = "15-12-2025 12:30:00";
    header["HORA"] = "15-12-2025 12:30:00";
    header["CONTATO"] = "";
    header["MESA"] = mesa;
    Json item = Json::object();
    item["NUM_COMANDA"] = QString::number(comanda).toStdString();
    item["DATA"] = "15-12-2025 12:30:01";
    item["HORA"] = "15-12-2025 12:30:01";
    item["CHK_BAIXA"] = "F";
    item["COD_LOJA"] = "1";
    item["COD_PROD"] = codProd.toStdString();
    item["VLR_QTDE"] = qtde.toStdString();
    item["VLR_PRECO"] = preco.toStdString();
    item["VLR_TOTAL"] = total.toStdString();
    item["OBS"] = nullptr;
    item["COD_VEND"] = 12;
    item["ACRESCIMO"] = "";
    return QByteArray::fromStdString(Json::array({Json::array({header}), Json::array({item})}).dump());
}

QByteArray compact(const Json &json)
{
    return QByteArray::fromStdString(json.dump());
}

} // namespace

class TestSimOrders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_sim.start()); }
    void init() { QVERIFY(m_sim.reset()); }

    void orderPlayedEndToEnd();
    void kitchenPrintOnlyPrintsPendingItems();
    void refusedWrites_data();
    void refusedWrites();
    void malformedBodies_data();
    void malformedBodies();
    void resetRestoresTheSeed();
    void insertAppliedThenDropped();

private:
    // Finds the row whose NUM_COMANDA text matches numero in the open list, or returns null Json
    // when that comanda is not open.
    Json openComanda(int numero);
    Json items(int numero);

    StoreSimFixture m_sim;
};

Json TestSimOrders::openComanda(int numero)
{
    const Json rows = parsed(m_sim.get(base + "func_MostrarComandasAbertas/T").body);
    for (const Json &row : rows) {
        if (text(row["NUM_COMANDA"]) == QString::number(numero))
            return row;
    }
    return nullptr;
}

Json TestSimOrders::items(int numero)
{
    return parsed(m_sim.get(base + "func_MostrarComandasItens/T/" + QString::number(numero)).body);
}

void TestSimOrders::orderPlayedEndToEnd()
{
    // Comanda 77 is not in the seed, so the first insert must create it.
    QVERIFY(openComanda(77).is_null());

    // The first item opens the comanda at its table.
    QCOMPARE(m_sim.post(base + "func_InserirComanda/T", insertBody(77, 3, "149", "2", "26.20", "52.4")).body, ok);
    Json comanda = openComanda(77);
    QVERIFY(comanda.is_object());
    QCOMPARE(text(comanda["QtdeItens"]), QStringLiteral("1"));
    QCOMPARE(text(comanda["VLR_TOTAL"]), QStringLiteral("52.40"));
    QCOMPARE(text(comanda["MESA"]), QStringLiteral("3"));
    QCOMPARE(text(comanda["DATA"]), QStringLiteral("15/12/2025"));
    QCOMPARE(text(comanda["HORA"]), QStringLiteral("12:30:00"));
    const QString documento = text(comanda["DOCUMENTO"]);
    QVERIFY(!documento.isEmpty());

    // A second item joins the same comanda.
    QCOMPARE(m_sim.post(base + "func_InserirComanda/T", insertBody(77, 3, "101", "0.350", "43.72", "15.302")).body, ok);
    comanda = openComanda(77);
    QCOMPARE(text(comanda["QtdeItens"]), QStringLiteral("2"));
    QCOMPARE(text(comanda["DOCUMENTO"]), documento);
    // Item 101 is sold by KG, and its quantity keeps three decimals in the item list.
    Json list = items(77);
    QCOMPARE(list.size(), size_t(2));
    QCOMPARE(text(list[1]["DESCRICAO"]), QStringLiteral("PÃO FRANCÊS"));
    QCOMPARE(text(list[1]["FLG_UNIDADE_VENDA"]), QStringLiteral("KG"));
    QCOMPARE(text(list[1]["VLR_QTDE"]), QStringLiteral("0.350"));
    QCOMPARE(text(list[1]["COD_VEND"]), QStringLiteral("12"));
    QCOMPARE(text(list[1]["DOCUMENTO"]), documento);
    QVERIFY(text(list[0]["AUTONUM"]) != text(list[1]["AUTONUM"]));

    // Service fee on, then off.
    QCOMPARE(m_sim.post(base + "func_AcrescimoComanda/T", R"({"documento":")" + documento.toUtf8() + R"(","acrescimo":"10"})").body, ok);
    list = items(77);
    QCOMPARE(text(list[0]["ACRESCIMO"]), QStringLiteral("5.24"));
    QCOMPARE(text(list[1]["ACRESCIMO"]), QStringLiteral("1.53"));
    QCOMPARE(m_sim.post(base + "func_AcrescimoComanda/T", R"({"documento":")" + documento.toUtf8() + R"(","acrescimo":"0"})").body, ok);
    // A fee of 0 leaves the item's ACRESCIMO empty, not "0.00".
    QCOMPARE(text(items(77)[0]["ACRESCIMO"]), QString());

    // Moved to table 8: the comanda and its items follow.
    const Json move = Json::array({Json::array({Json{{"documento", documento.toStdString()}, {"MESA", "8"}}}), Json::array()});
    QCOMPARE(m_sim.post(base + "func_AtualizarComanda/T", compact(move)).body, ok);
    QCOMPARE(text(openComanda(77)["MESA"]), QStringLiteral("8"));
    QCOMPARE(text(items(77)[1]["MESA"]), QStringLiteral("8"));

    // One item removed by its line id.
    const QString autonum = text(list[0]["AUTONUM"]);
    const Json removal = Json::array({Json{{"autonum", autonum.toStdString()}, {"cod_fun_canc", "1"}}});
    QCOMPARE(m_sim.post(base + "func_CancelarComanda/T", compact(removal)).body, ok);
    comanda = openComanda(77);
    QCOMPARE(text(comanda["QtdeItens"]), QStringLiteral("1"));
    // With only item 101 left, the total is 15.302 rounded to cents.
    QCOMPARE(text(comanda["VLR_TOTAL"]), QStringLiteral("15.30"));
    QCOMPARE(text(items(77)[0]["COD_PROD"]), QStringLiteral("101"));

    // The last item goes with the whole comanda, by its document.
    const Json whole = Json::array({Json{{"cod_fun_canc", "1"}, {"documento", documento.toStdString()}}});
    // Cancelling by documento instead of autonum removes the comanda, and its item list reads back
    // as an empty array.
    QCOMPARE(m_sim.post(base + "func_CancelarComanda/T", compact(whole)).body, ok);
    QVERIFY(openComanda(77).is_null());
    QCOMPARE(items(77), Json::array());

    // The other comandas were not touched.
    QCOMPARE(text(openComanda(12)["QtdeItens"]), QStringLiteral("3"));
}

void TestSimOrders::kitchenPrintOnlyPrintsPendingItems()
{
    QCOMPARE(m_sim.post(base + "func_InserirComanda/T", insertBody(12, 4, "149", "1", "26.20", "26.2")).body, ok);
    // The seed comanda 12 has three items, so index 3 is the line just added.
    const QString added = text(items(12)[3]["AUTONUM"]);

    // Only the second and third path values are checked, as comanda and lista in the print log.
    // The first print holds only the added line, so the seed lines of 12 are not pending.
    QCOMPARE(m_sim.get(base + "func_ImprimirCozinha/T/0/12/1").body, ok);
    const QByteArray nothing = R"({"result":["Erro ao imprimir cozinha: Nenhum item a imprimir neste documento."]})";
    // A second print of the same comanda, and a print for the unknown 999, both answer with the
    // nothing-to-print error. Both are still logged, which makes 3 entries.
    QCOMPARE(m_sim.get(base + "func_ImprimirCozinha/T/0/12/1").body, nothing);
    QCOMPARE(m_sim.get(base + "func_ImprimirCozinha/T/0/999/1").body, nothing);

    const Json prints = m_sim.kitchenPrints();
    QCOMPARE(prints.size(), size_t(3));
    QCOMPARE(text(prints[0]["comanda"]), QStringLiteral("12"));
    QCOMPARE(text(prints[0]["lista"]), QStringLiteral("1"));
    QCOMPARE(prints[0]["itens"], Json::array({added.toStdString()}));
    QCOMPARE(prints[1]["itens"], Json::array());
    // Once printed, the added line is marked S.
    QCOMPARE(text(items(12)[3]["STS_IMP_ITENS"]), QStringLiteral("S"));
}

void TestSimOrders::refusedWrites_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("unknown product") << "func_InserirComanda" << insertBody(77, 0, "424242", "1", "1.00", "1.0");
    QTest::newRow("comanda zero") << "func_InserirComanda" << insertBody(0, 0, "149", "1", "26.20", "26.2");
    QTest::newRow("unknown line id") << "func_CancelarComanda" << QByteArray(R"([{"autonum":"987654","cod_fun_canc":"1"}])");
    QTest::newRow("unknown document") << "func_CancelarComanda" << QByteArray(R"([{"cod_fun_canc":"1","documento":"1"}])");
    QTest::newRow("fee of an unknown document") << "func_AcrescimoComanda" << QByteArray(R"({"documento":"1","acrescimo":"10"})");
    QTest::newRow("fee that is no number") << "func_AcrescimoComanda" << QByteArray(R"({"documento":"5001","acrescimo":"dez"})");
    QTest::newRow("table of an unknown document") << "func_AtualizarComanda" << QByteArray(R"([[{"documento":"1","MESA":"2"}],[]])");
}

void TestSimOrders::refusedWrites()
{
    QFETCH(QString, function);
    QFETCH(QByteArray, body);

    // The open list is saved before the write and compared byte for byte after it, so a refusal
    // changes nothing.
    const QByteArray before = m_sim.get(base + "func_MostrarComandasAbertas/T").body;
    const StoreSimReply reply = m_sim.post(base + function + "/T", body);
    QCOMPARE(reply.status, 200);
    const Json answer = parsed(reply.body);
    QCOMPARE(keysOf(answer), QStringList{"result"});
    QVERIFY(answer["result"][0].is_string());
    QVERIFY(answer["result"][0] != "777");
    QCOMPARE(m_sim.get(base + "func_MostrarComandasAbertas/T").body, before);
}

void TestSimOrders::malformedBodies_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QByteArray>("body");

    // Every write function, and the login, gets the same four broken bodies; the rows after the
    // loop are shape errors particular to each function.
    for (const char *function : {"func_InserirComanda", "func_CancelarComanda", "func_AcrescimoComanda",
                                 "func_AtualizarComanda", "func_LoginFunc"}) {
        QTest::addRow("%s empty", function) << function << QByteArray();
        QTest::addRow("%s not JSON", function) << function << QByteArray("documento=5001");
        QTest::addRow("%s cut short", function) << function << QByteArray(R"([[{"NUM_COMANDA":"1")");
        QTest::addRow("%s a number", function) << function << QByteArray("42");
    }
    QTest::newRow("insert without items") << "func_InserirComanda" << QByteArray(R"([[{"NUM_COMANDA":"5"}],[]])");
    QTest::newRow("insert of objects") << "func_InserirComanda" << QByteArray(R"([{"NUM_COMANDA":"5"},{"COD_PROD":"149"}])");
    QTest::newRow("removal as an object") << "func_CancelarComanda" << QByteArray(R"({"autonum":"1","cod_fun_canc":"1"})");
    QTest::newRow("fee as a list") << "func_AcrescimoComanda" << QByteArray(R"([{"documento":"5001","acrescimo":"10"}])");
    QTest::newRow("table without MESA") << "func_AtualizarComanda" << QByteArray(R"([[{"documento":"5001"}],[]])");
    QTest::newRow("login without keys") << "func_LoginFunc" << QByteArray(R"({"usuario":"1"})");
}

void TestSimOrders::malformedBodies()
{
    QFETCH(QString, function);
    QFETCH(QByteArray, body);

    const StoreSimReply reply = m_sim.post(base + function + "/T", body);
    // A malformed body gets a 500 whose body is not JSON, unlike a refusal, which is a 200 with a
    // result.
    QCOMPARE(reply.status, 500);
    QVERIFY(!isJson(reply.body));
    // And the server is still there.
    QCOMPARE(m_sim.get(base + "func_GetConfigMobile/T").status, 200);
}

void TestSimOrders::resetRestoresTheSeed()
{
    const QByteArray seedList = m_sim.get(base + "func_MostrarComandasAbertas/T").body;
    QCOMPARE(m_sim.post(base + "func_InserirComanda/T", insertBody(77, 3, "149", "1", "26.20", "26.2")).body, ok);
    QCOMPARE(m_sim.post(base + "func_CancelarComanda/T", R"([{"cod_fun_canc":"1","documento":"5001"}])").body, ok);
    QCOMPARE(m_sim.get(base + "func_ImprimirCozinha/T/0/77/1").body, ok);
    // A fault on GetConfigMobile is set so the reset can be seen clearing faults too.
    QVERIFY(m_sim.setFault(QStringLiteral("func_GetConfigMobile"), StoreSimFault{0, 500, QByteArray("x"), {}, false, false}));

    QVERIFY(m_sim.reset());
    QCOMPARE(m_sim.get(base + "func_MostrarComandasAbertas/T").body, seedList);
    QCOMPARE(m_sim.kitchenPrints(), Json::array());
    QCOMPARE(m_sim.get(base + "func_GetConfigMobile/T").status, 200);
    // The log holds only the two reads made since the reset.
    QCOMPARE(m_sim.requests().size(), size_t(2));

    // Line ids and documents start again where the seed left them.
    QCOMPARE(m_sim.post(base + "func_InserirComanda/T", insertBody(77, 3, "149", "1", "26.20", "26.2")).body, ok);
    // The insert before the reset had already used these numbers. Getting 11 and 5005 again shows
    // the reset also restores the counters for line ids and documents.
    QCOMPARE(text(items(77)[0]["AUTONUM"]), QStringLiteral("11"));
    QCOMPARE(text(openComanda(77)["DOCUMENTO"]), QStringLiteral("5005"));
}

QTEST_GUILESS_MAIN(TestSimOrders)
void TestSimOrders::insertAppliedThenDropped()
{
    StoreSimFault fault;
    // dropAfterApply applies the insert to the store, then closes the connection without sending
    // any answer.
    fault.dropAfterApply = true;
    QVERIFY(m_sim.setFault(QStringLiteral("func_InserirComanda"), fault));
    // A bare socket: Qt's network layer would send the POST again by itself on the drop.
    const QByteArray body = insertBody(77, 3, "149", "2", "26.20", "52.4");
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_sim.port());
    QVERIFY(socket.waitForConnected(5000));
    // The request is written by hand: request line, Host, the fixture's authorization header, then
    // the content type and the exact body length.
    socket.write("POST " + (base + "func_InserirComanda/T").toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nauthorization: "
                 + m_sim.authorization() + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: "
                 + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // The server closing the socket within 5 seconds, with nothing to read, is the drop.
    QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 5000);
    QCOMPARE(socket.readAll(), QByteArray());
    QCOMPARE(m_sim.requests().back()["outcome"], Json("dropped"));
    // The store did the work all the same.
    const Json rows = items(77);
    // The single item shows the insert was applied exactly once, with no second attempt.
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(text(rows[0]["COD_PROD"]), QStringLiteral("149"));
}

#include "tst_simorders.moc"
