// The fault switches of the control interface: canned answers, content types, delays,
// hung and dropped connections, and clearing them.
#include "simtestjson.h"
#include "storesimfixture.h"

#include <QtTest>

using storesim::Json;

namespace {

const QString base = QStringLiteral("/datasnap/rest/tvesmar/");
// Every test in this file that needs a normal reading function uses this one.
const QString categorias = base + QStringLiteral("func_GetCategorias/T");

// Builds a fault that replaces the answer with the given status, body and optional content type.
// Every other field stays as a default-built StoreSimFault has it.
StoreSimFault canned(int status, const QByteArray &body, std::optional<QByteArray> contentType = std::nullopt)
{
    StoreSimFault fault;
    fault.status = status;
    fault.body = body;
    fault.contentType = std::move(contentType);
    return fault;
}

} // namespace

class TestSimFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_sim.start()); }
    void init() { QVERIFY(m_sim.reset()); }

    void cannedAnswers_data();
    void cannedAnswers();
    void cannedWriteChangesNothing();
    void contentTypeOfANormalAnswer_data();
    void contentTypeOfANormalAnswer();
    void wildcardAndOwnFault();
    void delayedAnswer();
    void hungRequest();
    void droppedConnection();
    void droppedInTheMiddleOfTheBody();
    void clearFaults();
    void badFaultRequests_data();
    void badFaultRequests();

private:
    StoreSimFixture m_sim;
};

void TestSimFaults::cannedAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // An empty contentType column means no type is set on the fault.
    QTest::addColumn<QByteArray>("contentType");

    QTest::newRow("HTML error page") << 500 << QByteArray("<html><body>Erro interno</body></html>") << QByteArray("text/html");
    QTest::newRow("malformed JSON") << 200 << QByteArray(R"([{"COD_CATEGORIA":"1",)") << QByteArray();
    QTest::newRow("object where a list belongs") << 200 << QByteArray(R"({"result":[]})") << QByteArray();
    QTest::newRow("number where a text belongs")
        << 200 << QByteArray(R"([{"COD_CATEGORIA":1,"DESCRICAO":"PADARIA","ORDEM":"1","CHK_ATIVO":"T","IMAGEM_BASE64":null}])")
        << QByteArray();
    QTest::newRow("empty body with 404") << 404 << QByteArray() << QByteArray();
}

void TestSimFaults::cannedAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);

    QVERIFY(m_sim.setFault(QStringLiteral("func_GetCategorias"),
                           canned(status, body, contentType.isEmpty() ? std::nullopt : std::optional(contentType))));
    const StoreSimReply reply = m_sim.get(categorias);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.body, body);
    QCOMPARE(reply.contentType, contentType.isEmpty() ? QByteArray("application/json; charset=utf-8") : contentType);

    // Other functions answer as usual.
    QCOMPARE(m_sim.get(base + "func_GetConfigMobile/T").status, 200);
}

void TestSimFaults::cannedWriteChangesNothing()
{
    // The canned answer replaces the write itself: seed document 5001 is still in the open list
    // afterwards.
    QVERIFY(m_sim.setFault(QStringLiteral("func_CancelarComanda"), canned(200, R"({"result":["Falha no banco"]})")));
    const StoreSimReply reply = m_sim.post(base + "func_CancelarComanda/T", R"([{"cod_fun_canc":"1","documento":"5001"}])");
    QCOMPARE(reply.body, QByteArray(R"({"result":["Falha no banco"]})"));
    QVERIFY(m_sim.get(base + "func_MostrarComandasAbertas/T").body.contains(R"("DOCUMENTO":"5001")"));
}

void TestSimFaults::contentTypeOfANormalAnswer_data()
{
    QTest::addColumn<QByteArray>("contentType");

    QTest::newRow("no charset") << QByteArray("application/json");
    QTest::newRow("latin-1") << QByteArray("application/json; charset=iso-8859-1");
    QTest::newRow("unknown charset") << QByteArray("application/json; charset=klingon");
    QTest::newRow("none at all") << QByteArray();
}

void TestSimFaults::contentTypeOfANormalAnswer()
{
    QFETCH(QByteArray, contentType);

    const QByteArray normal = m_sim.get(categorias).body;
    StoreSimFault fault;
    // Here an empty QByteArray is a value, not nullopt, so the "none at all" row expects an empty
    // content type instead of the default. Status and body stay the normal ones.
    fault.contentType = contentType;
    QVERIFY(m_sim.setFault(QStringLiteral("func_GetCategorias"), fault));
    const StoreSimReply reply = m_sim.get(categorias);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.contentType, contentType);
    QCOMPARE(reply.body, normal);
}

void TestSimFaults::wildcardAndOwnFault()
{
    // "*" covers every function, while a fault set on a named function wins over it, as the
    // getservertime answer shows.
    QVERIFY(m_sim.setFault(QStringLiteral("*"), canned(503, "fora do ar")));
    QVERIFY(m_sim.setFault(QStringLiteral("getservertime"), canned(200, R"({"result":["01/01/2030 00:00:00"]})")));

    QCOMPARE(m_sim.get(categorias).status, 503);
    QCOMPARE(m_sim.post(base + "func_LoginFunc/T", R"({"codigo_barras":"0001"})").body, QByteArray("fora do ar"));
    QCOMPARE(m_sim.get(base + "getservertime").body, QByteArray(R"({"result":["01/01/2030 00:00:00"]})"));
    // Addresses that name no function are not affected.
    QCOMPARE(m_sim.get(base + "func_Nada/T").status, 404);
}

void TestSimFaults::delayedAnswer()
{
    const QByteArray normal = m_sim.get(categorias).body;
    // The reset clears the request log left by the first read, so the log then holds only the
    // delayed request.
    QVERIFY(m_sim.reset());
    StoreSimFault fault;
    fault.delayMs = 40;
    QVERIFY(m_sim.setFault(QStringLiteral("func_GetCategorias"), fault));

    const StoreSimReply reply = m_sim.get(categorias);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body, normal);
    const Json log = m_sim.requests();
    QCOMPARE(log.size(), size_t(1));
    // From receipt to reply takes at least the 40 ms delay.
    QVERIFY(log[0]["repliedMs"].get<qint64>() - log[0]["receivedMs"].get<qint64>() >= 40);
    // The answer's last byte leaves once it is answered.
    QVERIFY(log[0]["sentUs"].get<qint64>() >= log[0]["repliedUs"].get<qint64>());
}

void TestSimFaults::hungRequest()
{
    StoreSimFault fault;
    fault.hang = true;
    QVERIFY(m_sim.setFault(QStringLiteral("func_MostrarComandasAbertas"), fault));

    // The reply is owned here and aborted at the end, so the hung connection does not outlive the
    // test.
    std::unique_ptr<QNetworkReply> reply(m_sim.sendAsync("GET", base + "func_MostrarComandasAbertas/T", {}));
    // QTRY polls until the log shows the request as hung, since the client gets no signal for it.
    QTRY_VERIFY(!m_sim.requests().empty() && m_sim.requests()[0]["outcome"] == "hung");
    // Meanwhile other requests are served.
    QCOMPARE(m_sim.get(categorias).status, 200);
    QVERIFY(!reply->isFinished());
    // A hung request never gets a reply time or a send time.
    QVERIFY(m_sim.requests()[0]["repliedMs"].is_null());
    QVERIFY(m_sim.requests()[0]["sentUs"].is_null());
    reply->abort();
}

void TestSimFaults::droppedConnection()
{
    StoreSimFault fault;
    fault.drop = true;
    QVERIFY(m_sim.setFault(QStringLiteral("func_InserirComanda"), fault));

    const StoreSimReply reply = m_sim.post(base + "func_InserirComanda/T", "[[{}],[{}]]");
    // Status 0 means no HTTP answer came back at all.
    QCOMPARE(reply.status, 0);
    QVERIFY(reply.error != QNetworkReply::NoError);
    QVERIFY(reply.error != QNetworkReply::OperationCanceledError); // not the fixture's guard
    // The outcome may be logged after the client has seen the failure, so QTRY polls for it.
    QTRY_COMPARE(m_sim.requests().back()["outcome"], Json("dropped"));
}

void TestSimFaults::droppedInTheMiddleOfTheBody()
{
    const QByteArray whole = m_sim.get(categorias).body;
    QVERIFY(whole.size() > 10);
    StoreSimFault fault;
    // Headers and a 200 arrive, then the connection closes partway through. What was received must
    // be a strict prefix of the normal body.
    fault.dropMidBody = true;
    QVERIFY(m_sim.setFault(QStringLiteral("func_GetCategorias"), fault));

    const StoreSimReply reply = m_sim.get(categorias);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.error, QNetworkReply::RemoteHostClosedError);
    QVERIFY(whole.startsWith(reply.body));
    QVERIFY(reply.body.size() < whole.size());
    QTRY_COMPARE(m_sim.requests().back()["outcome"], Json("dropped"));
}

void TestSimFaults::clearFaults()
{
    QVERIFY(m_sim.setFault(QStringLiteral("func_GetCategorias"), canned(500, "x")));
    QVERIFY(m_sim.setFault(QStringLiteral("*"), canned(500, "y")));
    // A single call removes both the named fault and the "*" one.
    QVERIFY(m_sim.clearFaults());
    QCOMPARE(m_sim.get(categorias).status, 200);
    QVERIFY(isJson(m_sim.get(base + "func_GetConfigMobile/T").body));
}

void TestSimFaults::badFaultRequests_data()
{
    QTest::addColumn<QByteArray>("body");

    // Each row is rejected by the control interface with a 400: a non-JSON body, a missing
    // function, an unknown key, an out-of-range status, a negative delay, or two drop modes at
    // once.
    QTest::newRow("not JSON") << QByteArray("function=x");
    QTest::newRow("no function") << QByteArray(R"({"status":500})");
    QTest::newRow("unknown key") << QByteArray(R"({"function":"func_GetCategorias","atraso":5})");
    QTest::newRow("status out of range") << QByteArray(R"({"function":"func_GetCategorias","status":99})");
    QTest::newRow("negative delay") << QByteArray(R"({"function":"func_GetCategorias","delayMs":-1})");
    QTest::newRow("hang and drop") << QByteArray(R"({"function":"func_GetCategorias","hang":true,"drop":true})");
    QTest::newRow("drop before and inside the body")
        << QByteArray(R"({"function":"func_GetCategorias","drop":true,"dropMidBody":true})");
}

void TestSimFaults::badFaultRequests()
{
    QFETCH(QByteArray, body);

    QCOMPARE(m_sim.send("POST", QStringLiteral("/__sim/faults"), body, false).status, 400);
    // The rejected request installs nothing: the normal read still answers 200.
    QCOMPARE(m_sim.get(categorias).status, 200);
}

QTEST_GUILESS_MAIN(TestSimFaults)
#include "tst_simfaults.moc"
