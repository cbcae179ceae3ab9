// Printing through the store server, against the simulated store: the kitchen print, the printer
// and print-list tables, and the default print list with what the user is told.

#include "BaseConfigs/host_config.h"
#include "core/services/imp_service.h"
#include "data_test_support.h"
#include "storesimfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using storesim::Json;

namespace {

// Tests ImpService against two simulated store servers: m_demo, and m_pending, which is started
// from a seed file written in initTestCase. Each test calls a small coroutine wrapper and drives
// it to the end with datatest::run or datatest::runFailure. It then checks the returned value and
// the simulator's request log, kitchen prints or tables. Before each test, init resets both
// simulators, sets HostConfig::lista back to "1" and points the service at m_demo, so a test that
// needs the seeded store must point at it again. setFault makes a simulator send a chosen body and
// status, or drop the connection.
QString text(const Json &json, const char *key)
{
    return QString::fromStdString(json.at(key).get<std::string>());
}

// A store whose comanda 12 has two items the kitchen has not printed and one it has, and that
// has no printer or print-list table at all.
const char *const pendingSeed = R"({
 "comandas": [{"DOCUMENTO": "900", "NUM_COMANDA": "12", "DATA": "15/12/2025", "HORA": "12:00:00", "MESA": "1",
   "itens": [
    {"COD_PROD": "149", "DESCRICAO": "SUCO", "FLG_UNIDADE_VENDA": "UN", "VLR_PRECO": "7.50", "AUTONUM": "1",
     "VLR_QTDE": "1", "STS_IMP_ITENS": "P", "VLR_TOTAL": "7.50", "ACRESCIMO": "", "COD_VEND": "2"},
    {"COD_PROD": "150", "DESCRICAO": "CAFE", "FLG_UNIDADE_VENDA": "UN", "VLR_PRECO": "4.00", "AUTONUM": "2",
     "VLR_QTDE": "1", "STS_IMP_ITENS": "S", "VLR_TOTAL": "4.00", "ACRESCIMO": "", "COD_VEND": "2"},
    {"COD_PROD": "151", "DESCRICAO": "BOLO", "FLG_UNIDADE_VENDA": "UN", "VLR_PRECO": "6.00", "AUTONUM": "3",
     "VLR_QTDE": "1", "STS_IMP_ITENS": "", "VLR_TOTAL": "6.00", "ACRESCIMO": "", "COD_VEND": "2"}]}]
})";

// Each wrapper builds a new ImpService for its call. The number is taken by value and moved into
// the coroutine frame, so it lives until the call completes.
QCoro::Task<QString> finalizar(QString numero)
{
    co_return co_await ImpService().impFinalizar(std::move(numero));
}
QCoro::Task<RecordList<ImpCad>> impressoras()
{
    co_return co_await ImpService().retornaImpCad();
}
QCoro::Task<RecordList<ImpList>> listas()
{
    co_return co_await ImpService().retornaImpList();
}
QCoro::Task<bool> inserir(platform::ScreenContext &context)
{
    co_return co_await ImpService().inserirList(context);
}

// A fault that replaces the simulator's reply with body under status, 200 unless given, to feed
// the service answers a healthy store would not send.
StoreSimFault answering(const QByteArray &body, int status = 200)
{
    StoreSimFault fault;
    fault.status = status;
    fault.body = body;
    return fault;
}

// A fault that drops the connection instead of answering; the tests expect this to come back as a
// ConnectionError failure, not as a result string.
StoreSimFault dropping()
{
    StoreSimFault fault;
    fault.drop = true;
    return fault;
}

// A reply that is not JSON at all; the table reads are expected to fail with FormatError, and the
// other calls to report failure.
const QByteArray htmlPage = "<html><body><h1>500 Internal Server Error</h1></body></html>";

} // namespace

// Runs the service's print calls against simulated stores and checks both what they return and
// what reached the server.
class TestImpService : public QObject
{
    Q_OBJECT

private slots:
    // Preferences are isolated into m_support before anything reads them. The seed file is closed
    // before the fixture is built with "--seed", so the simulator reads a complete file. Both
    // simulators start once for all tests.
    void initTestCase()
    {
        datatest::isolatePreferences(m_support);
        QVERIFY(m_seedDir.isValid());
        QFile seed(m_seedDir.filePath(QStringLiteral("pending.json")));
        QVERIFY(seed.open(QIODevice::WriteOnly));
        seed.write(pendingSeed);
        seed.close();
        m_pending = std::make_unique<StoreSimFixture>(QStringList{QStringLiteral("--seed"), seed.fileName()});
        QVERIFY(m_demo.start());
        QVERIFY(m_pending->start());
    }
    // lista is restored because kitchenPrintOfWaitingItems sets it to "3". Resetting both
    // simulators keeps faults, logs and printed flags from one test out of the next.
    void init()
    {
        HostConfig::lista = QStringLiteral("1");
        QVERIFY(m_demo.reset());
        QVERIFY(m_pending->reset());
        datatest::pointAt(m_demo);
    }

    // Every input that does not read as a whole number of at least one, including a sign or a
    // decimal point, must give kNadaAImprimir.
    void numbersBelowOneSendNothing_data()
    {
        QTest::addColumn<QString>("numero");
        QTest::newRow("zero") << "0";
        QTest::newRow("empty") << "";
        QTest::newRow("not a number") << "abc";
        QTest::newRow("negative") << "-3";
        QTest::newRow("decimal") << "1.5";
    }
    // The empty request log shows the service turns such a number down before sending anything.
    void numbersBelowOneSendNothing()
    {
        QFETCH(QString, numero);
        QCOMPARE(datatest::run(finalizar(numero)), ImpService::kNadaAImprimir);
        QCOMPARE(m_demo.requests().size(), size_t(0));
    }

    // The seed holds item 1 with "P", item 2 with "S" and item 3 with a blank flag. The first call
    // prints 1 and 3 and leaves 2 out. The second call still sends a request, so the log holds
    // two, and it returns kNadaAImprimir. The path ends in 0/12/3: comanda 12, as parsed from "
    // 012 ", and list 3 from HostConfig::lista.
    void kitchenPrintOfWaitingItems()
    {
        datatest::pointAt(*m_pending);
        HostConfig::lista = QStringLiteral("3");
        // The parsed number goes out, not the text as typed.
        QCOMPARE(datatest::run(finalizar(QStringLiteral(" 012 "))), ImpService::kEnviada);
        QCOMPARE(datatest::run(finalizar(QStringLiteral("12"))), ImpService::kNadaAImprimir);

        const Json log = m_pending->requests();
        QCOMPARE(log.size(), size_t(2));
        QCOMPARE(text(log[0], "method"), QStringLiteral("GET"));
        QCOMPARE(text(log[0], "path"), QStringLiteral("/datasnap/rest/tvesmar/func_ImprimirCozinha/T/0/12/3"));
        const Json prints = m_pending->kitchenPrints();
        QCOMPARE(prints.size(), size_t(2));
        QVERIFY(prints[0]["itens"] == Json::array({"1", "3"}));
        QCOMPARE(text(prints[0], "lista"), QStringLiteral("3"));
    }

    // Only the compact body {"result":["777"]} is expected to count as sent. The same content with
    // a blank after the colon, a refusal text or an HTML page each give kFalha.
    void kitchenPrintAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("result");
        QTest::newRow("success") << QByteArray(R"({"result":["777"]})") << ImpService::kEnviada;
        QTest::newRow("success with blanks is no success") << QByteArray(R"({"result": ["777"]})") << ImpService::kFalha;
        QTest::newRow("refusal") << QByteArray(R"({"result":["Impressora offline"]})") << ImpService::kFalha;
        QTest::newRow("html page") << htmlPage << ImpService::kFalha;
    }
    void kitchenPrintAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, result);
        QVERIFY(m_demo.setFault(QStringLiteral("func_ImprimirCozinha"), answering(answer)));
        QCOMPARE(datatest::run(finalizar(QStringLiteral("12"))), result);
    }

    // A dropped connection propagates out of impFinalizar as a failure instead of being folded
    // into kFalha.
    void kitchenPrintDropReachesTheCaller()
    {
        QVERIFY(m_demo.setFault(QStringLiteral("func_ImprimirCozinha"), dropping()));
        QCOMPARE(datatest::runFailure(finalizar(QStringLiteral("12"))), QStringLiteral("ConnectionError"));
    }

    // The demo store has two printers and one list. A printer without a column count reads as a
    // null QString, not "0". The seeded store has no such tables, and reading them yields empty
    // lists rather than a failure.
    void readsTheTables()
    {
        const RecordList<ImpCad> printers = datatest::run(impressoras());
        QCOMPARE(printers.size(), size_t(2));
        QCOMPARE(printers[0]->codImp, QStringLiteral("1"));
        QCOMPARE(printers[0]->descricao, QStringLiteral("COZINHA"));
        QCOMPARE(printers[0]->colunas, QString());
        QCOMPARE(printers[1]->descricao, QStringLiteral("BAR"));
        QCOMPARE(printers[1]->colunas, QStringLiteral("80"));
        const RecordList<ImpList> lists = datatest::run(listas());
        QCOMPARE(lists.size(), size_t(1));
        QCOMPARE(lists[0]->codLista, QStringLiteral("1"));
        QCOMPARE(lists[0]->descricao, QStringLiteral("GERAL"));
        QCOMPARE(lists[0]->chkAtivo, QStringLiteral("T"));

        datatest::pointAt(*m_pending);
        QVERIFY(datatest::run(impressoras()).empty());
        QVERIFY(datatest::run(listas()).empty());
    }

    // The expected failure follows the body, whatever the status: FormatError for a body that is
    // not JSON, TypeError for JSON of the wrong shape, such as an object where rows are expected
    // or a number in a text field.
    void unreadableTablesFail_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("failure");
        QTest::newRow("printers, html") << "func_GetImpressoras" << htmlPage << "FormatError";
        QTest::newRow("printers, object") << "func_GetImpressoras" << QByteArray(R"({"COD_IMP":"1"})") << "TypeError";
        QTest::newRow("lists, html") << "func_GetListaImpressao" << htmlPage << "FormatError";
        QTest::newRow("lists, object") << "func_GetListaImpressao" << QByteArray(R"({"result":[]})") << "TypeError";
        QTest::newRow("lists, number in a row") << "func_GetListaImpressao" << QByteArray(R"([{"COD_LISTA":1}])") << "TypeError";
    }
    // The faulted function name picks which table read is run.
    void unreadableTablesFail()
    {
        QFETCH(QString, function);
        QFETCH(QByteArray, answer);
        QFETCH(QString, failure);
        QVERIFY(m_demo.setFault(function, answering(answer, 500)));
        if (function == u"func_GetImpressoras")
            QCOMPARE(datatest::runFailure(impressoras()), failure);
        else
            QCOMPARE(datatest::runFailure(listas()), failure);
    }

    // With no list on the store, inserirList sends a single POST with one row, GERAL active "T",
    // and shows kListaCriada; the simulator gives it code 1. On the demo store, which already
    // holds list 1, the new one takes code 2 and comes second.
    void defaultListIsCreated()
    {
        datatest::pointAt(*m_pending);
        datatest::FakeScreen screen;
        QVERIFY(datatest::run(inserir(screen)));
        QCOMPARE(screen.dialogs, QStringList{ImpService::kListaCriada});

        const Json log = m_pending->requests();
        QCOMPARE(log.size(), size_t(1));
        QCOMPARE(text(log[0], "method"), QStringLiteral("POST"));
        QCOMPARE(text(log[0], "path"), QStringLiteral("/datasnap/rest/tvesmar/func_PostListaImpressao/T"));
        QCOMPARE(text(log[0], "body"), QStringLiteral(R"([{"DESCRICAO":"GERAL","CHK_ATIVO":"T"}])"));

        const RecordList<ImpList> lists = datatest::run(listas());
        QCOMPARE(lists.size(), size_t(1));
        QCOMPARE(lists[0]->codLista, QStringLiteral("1"));
        QCOMPARE(lists[0]->descricao, QStringLiteral("GERAL"));

        // Next to an existing list it takes the next code.
        datatest::pointAt(m_demo);
        QVERIFY(datatest::run(inserir(screen)));
        const RecordList<ImpList> demoLists = datatest::run(listas());
        QCOMPARE(demoLists.size(), size_t(2));
        QCOMPARE(demoLists[1]->codLista, QStringLiteral("2"));
    }

    // A refusal's own text is shown to the user unchanged. Any other answer that is not a plain
    // success, including the blank-spaced one, an HTML 500 or an empty result, shows
    // kListaNaoCriada.
    void defaultListNotCreated_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("refusal names its reason") << QByteArray(R"({"result":["Lista já cadastrada"]})") << 200
                                                  << QString::fromUtf8("Lista já cadastrada");
        QTest::newRow("success with blanks") << QByteArray(R"({"result": ["777"]})") << 200 << ImpService::kListaNaoCriada;
        QTest::newRow("html 500") << htmlPage << 500 << ImpService::kListaNaoCriada;
        QTest::newRow("empty result") << QByteArray(R"({"result":[]})") << 200 << ImpService::kListaNaoCriada;
    }
    // Besides false and one dialog, the demo store still has its single list, so nothing was
    // stored.
    void defaultListNotCreated()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, dialog);
        QVERIFY(m_demo.setFault(QStringLiteral("func_PostListaImpressao"), answering(answer, status)));
        datatest::FakeScreen screen;
        QVERIFY(!datatest::run(inserir(screen)));
        QCOMPARE(screen.dialogs, QStringList{dialog});
        QCOMPARE(datatest::run(listas()).size(), size_t(1));
    }

    // A dropped connection comes out as a failure, and the service shows no dialog of its own.
    void defaultListDropReachesTheCaller()
    {
        QVERIFY(m_demo.setFault(QStringLiteral("func_PostListaImpressao"), dropping()));
        datatest::FakeScreen screen;
        QCOMPARE(datatest::runFailure(inserir(screen)), QStringLiteral("ConnectionError"));
        QVERIFY(screen.dialogs.isEmpty());
    }

    // This posts straight to the simulator, bypassing the service. Each body here varies from an
    // array of objects with text DESCRICAO and CHK_ATIVO; each must get a 500 that is not a JSON
    // object and must leave the list table unchanged.
    void simulatorRefusesOtherLists_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not json") << QByteArray("GERAL");
        QTest::newRow("an object") << QByteArray(R"({"DESCRICAO":"GERAL","CHK_ATIVO":"T"})");
        QTest::newRow("empty list") << QByteArray("[]");
        QTest::newRow("no flag") << QByteArray(R"([{"DESCRICAO":"GERAL"}])");
        QTest::newRow("number as name") << QByteArray(R"([{"DESCRICAO":1,"CHK_ATIVO":"T"}])");
        QTest::newRow("not an object") << QByteArray(R"(["GERAL"])");
    }
    void simulatorRefusesOtherLists()
    {
        QFETCH(QByteArray, body);
        const StoreSimReply reply = m_demo.post(QStringLiteral("/datasnap/rest/tvesmar/func_PostListaImpressao/T"), body);
        QCOMPARE(reply.status, 500);
        QVERIFY(!reply.body.startsWith('{'));
        QCOMPARE(datatest::run(listas()).size(), size_t(1));
    }

private:
    // The directories are declared before the fixtures, so they are destroyed after the
    // simulators. m_pending is a pointer because its arguments need the seed path, which exists
    // only once initTestCase has written it.
    QTemporaryDir m_support;
    QTemporaryDir m_seedDir;
    StoreSimFixture m_demo;
    std::unique_ptr<StoreSimFixture> m_pending;
};

// A GUI-less application still provides the event loop the coroutines and the simulators run on.
QTEST_GUILESS_MAIN(TestImpService)
#include "tst_imp_service.moc"
