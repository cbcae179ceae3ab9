// Changes to an existing comanda: the exact bodies the server receives, how each answer is
// judged, and the same changes played against the simulated store.

#include "BaseConfigs/host_config.h"
#include "core/repositories/cmd_repository.h"
#include "core/services/cmd_service.h"
#include "core/services/store_server.h"
#include "data_test_support.h"
#include "platform/console.h"
#include "platform/manual_clock.h"
#include "platform/preferences.h"
#include "storesimfixture.h"

#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace {

using Call = std::function<QCoro::Task<QString>()>;

// Drives CmdService's changes to an existing comanda against the store simulator and checks them
// three ways: the exact request each call posts, how each reply body or dropped connection becomes
// a result string or an error name, and what the simulator's data looks like when the repository
// reads it back. The four calls are wrapped as tasks returning a QString, so one table column can
// pick them by name through callNamed; the addTaxa and trocaMesa wrappers always yield an empty
// string. The simulator is started once for the class and reset before every test, so each test
// sees the same seeded comandas and an empty request log. A last test puts in a manual clock to
// time out an insert whose answer the simulator holds back in real time.
QCoro::Task<QString> removeItem()
{
    co_return co_await CmdService().removeProd(QStringLiteral("55"), QStringLiteral("7"), QString());
}
// This is the same call as removeItem but with a document. The sendsBody table expects that body
// to carry the document and no autonum, so a non-empty third argument cancels the whole comanda
// instead of item 55.
QCoro::Task<QString> removeComanda()
{
    co_return co_await CmdService().removeProd(QStringLiteral("55"), QStringLiteral("7"), QStringLiteral("20240115000123"));
}
// addTaxa yields nothing a test can compare, so the wrapper ends with an empty string. For that
// reason every addTaxa row in judgesAnswer that does not fail expects "".
QCoro::Task<QString> setFee()
{
    co_await CmdService().addTaxa(QStringLiteral("20240115000123"), QStringLiteral("10"));
    co_return QString();
}
// Like setFee, it reduces trocaMesa to an empty result so that it fits the same Call type.
QCoro::Task<QString> moveTable()
{
    co_await CmdService().trocaMesa(QStringLiteral("20240115000123"), QStringLiteral("5"));
    co_return QString();
}

// Any name other than the three matched falls through to moveTable, which is how the "trocaMesa"
// rows reach it.
Call callNamed(const QString &name)
{
    if (name == u"removeItem")
        return removeItem;
    if (name == u"removeComanda")
        return removeComanda;
    if (name == u"addTaxa")
        return setFee;
    return moveTable;
}

// These are the exact bytes an accepted insert answers with. insertItem compares the raw body byte
// for byte, so an answer with extra results or different spacing does not count as added.
const QByteArray kAdded = QByteArrayLiteral(R"({"result":["777"]})");

// Adds one item to comanda 77 and, once the server has taken it, counts it as added, the way the
// order screens will.
QCoro::Task<> insertItem(QStringList *added, QString codProd)
{
    // The body is a two-element array: a one-row array holding the comanda header, then an array
    // of item rows. ordered_json keeps the keys in the order written here when serialized.
    nlohmann::ordered_json header = {{"NUM_COMANDA", "77"}, {"CHK_BAIXA", "F"}, {"COD_LOJA", "1"}, {"FLG_TIPO_DOC", "C"},
                                     {"DATA", "15-12-2025 12:30:00"}, {"HORA", "15-12-2025 12:30:00"}, {"CONTATO", ""},
                                     {"MESA", 3}};
    nlohmann::ordered_json item = {{"NUM_COMANDA", "77"}, {"DATA", "15-12-2025 12:30:01"}, {"HORA", "15-12-2025 12:30:01"},
                                   {"CHK_BAIXA", "F"}, {"COD_LOJA", "1"}, {"COD_PROD", codProd.toStdString()},
                                   {"VLR_QTDE", "1"}, {"VLR_PRECO", "26.20"}, {"VLR_TOTAL", "26.2"}, {"OBS", nullptr}};
    nlohmann::ordered_json body = nlohmann::ordered_json::array({nlohmann::ordered_json::array({header}),
                                                                 nlohmann::ordered_json::array({item})});
    const QUrl url = StoreServer::address(QStringLiteral("func_InserirComanda"));
    // The late-answer test expects that once withTimeout has given up on this coroutine, an answer
    // arriving here later appends nothing.
    const auto response = co_await StoreServer::post(url, std::move(body));
    if (response.body == kAdded)
        added->append(codProd);
}

// Bounds one insert of product 149 by millis on the platform clock. With a manual clock installed,
// the limit passes only when the test calls advance, and the failure surfaces as TimeoutError.
QCoro::Task<> insertWithin(QStringList *added, qint64 millis)
{
    // Named first: GCC 12 may destroy a temporary inside a co_await expression twice.
    auto limited = platform::withTimeout([added] { return insertItem(added, QStringLiteral("149")); }, millis);
    co_await std::move(limited);
}

// Installs a clock as the process-wide instance for a scope and resets it to null in the
// destructor. The manual clock therefore leaves with its test, even when a QCOMPARE returns early.
struct ClockInstalled
{
    explicit ClockInstalled(platform::Clock *clock) { platform::Clock::setInstance(clock); }
    ~ClockInstalled() { platform::Clock::setInstance(nullptr); }
};

// Reads a string field of a simulator log entry. at() and get<std::string>() throw when the key is
// missing or is not a string, so a changed log shape fails the test instead of comparing as empty.
QString text(const storesim::Json &json, const char *key)
{
    return QString::fromStdString(json.at(key).get<std::string>());
}

} // namespace

// Every slot runs against one simulator that lives as long as the test object. Its support folder
// and fixture are members for that reason.
class TestCmdService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void sendsBody_data();
    void sendsBody();
    void judgesAnswer_data();
    void judgesAnswer();
    void logsFee();
    void changesTheStore();
    void lateAnswerToAnInsertGivenUpOnAddsNothing();

private:
    QTemporaryDir m_support;
    StoreSimFixture m_sim;
};

void TestCmdService::initTestCase()
{
    // If isolation cannot be set up, QVERIFY ends the whole class here, before any test tries to
    // reach a server.
    QVERIFY(testsupport::startIsolated(m_support, m_sim));
}

void TestCmdService::init()
{
    datatest::pointAt(m_sim);
    // reset runs before every test. Because of it, sendsBody's request log holds only the current
    // call, and changesTheStore starts from the seeded comandas rather than the previous test's
    // edits.
    QVERIFY(m_sim.reset());
}

void TestCmdService::sendsBody_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body");
    // Removing an item and cancelling the comanda share one endpoint and differ only in the body.
    // The fee body is a bare object while the others are arrays, and the table move wraps its
    // change in an array pair whose second element is empty.
    QTest::newRow("remove an item") << "removeItem" << "/datasnap/rest/tvesmar/func_CancelarComanda/T"
                                    << R"([{"autonum":"55","cod_fun_canc":"7"}])";
    QTest::newRow("cancel the comanda") << "removeComanda" << "/datasnap/rest/tvesmar/func_CancelarComanda/T"
                                        << R"([{"cod_fun_canc":"7","documento":"20240115000123"}])";
    QTest::newRow("service fee") << "addTaxa" << "/datasnap/rest/tvesmar/func_AcrescimoComanda/T"
                                 << R"({"documento":"20240115000123","acrescimo":"10"})";
    QTest::newRow("move table") << "trocaMesa" << "/datasnap/rest/tvesmar/func_AtualizarComanda/T"
                                << R"([[{"documento":"20240115000123","MESA":"5"}],[]])";
}

void TestCmdService::sendsBody()
{
    QFETCH(QString, call);
    QFETCH(QString, path);
    QFETCH(QString, body);
    // A wildcard answer carrying the accepted result makes every endpoint succeed. runFailure then
    // returns an empty string, and only the request itself is under test.
    StoreSimFault answer;
    answer.status = 200;
    answer.body = QByteArray(R"({"result":["777"]})");
    QVERIFY(m_sim.setFault(QStringLiteral("*"), answer));

    QCOMPARE(datatest::runFailure(callNamed(call)()), QString());
    const auto log = m_sim.requests();
    // Exactly one request is allowed, so a retry or an extra read before the call would show up as
    // a second entry.
    QCOMPARE(int(log.size()), 1);
    const auto &entry = log.at(0);
    QCOMPARE(text(entry, "method"), QStringLiteral("POST"));
    QCOMPARE(text(entry, "path"), path);
    QCOMPARE(text(entry, "body"), body);
    // Each of these calls must go out with the simulator's authorized flag set.
    QVERIFY(entry.at("authorized").get<bool>());
    QString contentType;
    // Header names are matched case-insensitively, as HTTP header names are. If the header
    // appeared more than once, the last one found wins.
    for (const auto &header : entry.at("headers")) {
        if (QString::fromStdString(header.at(0).get<std::string>()).compare(QStringLiteral("content-type"), Qt::CaseInsensitive) == 0)
            contentType = QString::fromStdString(header.at(1).get<std::string>());
    }
    // The JSON bodies are expected to go out declared as UTF-8 plain text.
    QCOMPARE(contentType, QStringLiteral("text/plain; charset=utf-8"));
}

void TestCmdService::judgesAnswer_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QByteArray>("answer"); // "<drop>" for a connection closed without answer
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("result");

    const QString ok = QString::fromUtf8("Item excluído com sucesso!");
    const QString notOk = QStringLiteral("Não foi possivel excluir o produto.");
    // A removal counts as done only when the first result element is the string "777". A second
    // element is ignored. A number 777, an empty list or a missing result key all give the refusal
    // message without raising.
    QTest::newRow("removal done") << "removeItem" << QByteArray(R"({"result":["777"]})") << "" << ok;
    QTest::newRow("removal done, more results") << "removeComanda" << QByteArray(R"({"result":["777","x"]})") << "" << ok;
    QTest::newRow("removal refused") << "removeItem" << QByteArray(R"({"result":["Comanda fechada"]})") << "" << notOk;
    QTest::newRow("removal as a number") << "removeItem" << QByteArray(R"({"result":[777]})") << "" << notOk;
    QTest::newRow("removal empty result") << "removeItem" << QByteArray(R"({"result":[]})") << "" << notOk;
    QTest::newRow("removal without result") << "removeItem" << QByteArray(R"({"erro":"x"})") << "" << notOk;
    // Only a reply that cannot be judged raises: a list gives TypeError, non-JSON gives
    // FormatError and a dropped connection gives ConnectionError. The result column is empty in
    // these rows because got is never assigned.
    QTest::newRow("removal answered a list") << "removeItem" << QByteArray(R"(["777"])") << "TypeError" << "";
    QTest::newRow("removal error page") << "removeItem" << QByteArray("<html>erro</html>") << "FormatError" << "";
    QTest::newRow("removal dropped") << "removeItem" << QByteArray("<drop>") << "ConnectionError" << "";
    // addTaxa accepts any JSON object whatever its result, but it still parses the reply, so a
    // list or an HTML page fails.
    QTest::newRow("fee any object") << "addTaxa" << QByteArray(R"({"result":["qualquer"]})") << "" << "";
    QTest::newRow("fee answered a list") << "addTaxa" << QByteArray(R"([1])") << "TypeError" << "";
    QTest::newRow("fee error page") << "addTaxa" << QByteArray("<html>erro</html>") << "FormatError" << "";
    // trocaMesa does not read the reply, so even an HTML page succeeds. Only a connection that
    // yields no answer fails.
    QTest::newRow("move answer not read") << "trocaMesa" << QByteArray("<html>erro</html>") << "" << "";
    QTest::newRow("move dropped") << "trocaMesa" << QByteArray("<drop>") << "ConnectionError" << "";
}

void TestCmdService::judgesAnswer()
{
    QFETCH(QString, call);
    QFETCH(QByteArray, answer);
    QFETCH(QString, failure);
    QFETCH(QString, result);
    StoreSimFault fault;
    // "<drop>" is a marker from the table, not a body: it has the simulator close the connection
    // without answering.
    if (answer == "<drop>") {
        fault.drop = true;
    } else {
        fault.status = 200;
        fault.body = answer;
    }
    QVERIFY(m_sim.setFault(QStringLiteral("*"), fault));

    QString got;
    // got is assigned only when the task finishes, which is why the failing rows leave it empty
    // and expect "" as their result.
    QCOMPARE(datatest::failureOf([&] { got = datatest::run(callNamed(call)()); }), failure);
    QCOMPARE(got, result);
}

void TestCmdService::logsFee()
{
    StoreSimFault fault;
    fault.status = 200;
    fault.body = QByteArray(R"({"result":["777"]})");
    // The answer is set on the fee endpoint alone.
    QVERIFY(m_sim.setFault(QStringLiteral("func_AcrescimoComanda"), fault));
    // The capture records only the lines printed while it exists. The comparison demands exactly
    // one line, so any other print from addTaxa would fail the test.
    platform::ConsoleCapture console;
    datatest::run(CmdService().addTaxa(QStringLiteral("9"), QStringLiteral("0")));
    // The server's body stays off the console.
    QCOMPARE(console.lines(), QStringList{QStringLiteral("[DEBUG TAXA] addTaxa acre=0 -> status=200")});
}

void TestCmdService::changesTheStore()
{
    // This test works on the simulator's real data, not a canned answer. It uses the first comanda
    // the repository lists, which must have at least two items.
    const auto comandas = datatest::run(CmdRepository().retornaJson());
    QVERIFY(!comandas->empty());
    const auto comanda = comandas->front();
    const int numero = comanda->numComanda.toInt();
    const auto before = datatest::run(CmdRepository().retornaJsonp(numero));
    QVERIFY(before.size() >= 2);

    // Employee code 1 and no document remove just the first item, named by its autonum. Reading
    // the items again must show exactly one fewer.
    QCOMPARE(datatest::run(CmdService().removeProd(before.front()->autonum, QStringLiteral("1"), QString())),
             QString::fromUtf8("Item excluído com sucesso!"));
    QCOMPARE(datatest::run(CmdRepository().retornaJsonp(numero)).size(), before.size() - 1);

    // The fee's effect is not read back. Only the table move is checked, after the comandas are
    // listed again.
    datatest::run(CmdService().addTaxa(comanda->documento, QStringLiteral("10")));
    datatest::run(CmdService().trocaMesa(comanda->documento, QStringLiteral("17")));
    // The returned list is thrown away. The check reads the static comandasList, which this test
    // relies on retornaJson to refresh.
    datatest::run(CmdRepository().retornaJson());
    bool moved = false;
    for (const auto &c : *CmdRepository::comandasList)
        moved = moved || (c->documento == comanda->documento && c->mesa == u"17");
    QVERIFY(moved);
}

// The insert times out while the server still holds its answer back. The server's late "777"
// must find nobody waiting: the abandoned insert is not counted, and the attendant's retry counts
// its item once.
void TestCmdService::lateAnswerToAnInsertGivenUpOnAddsNothing()
{
    // The manual clock decides the timeout, while the simulator's 1500 ms delay runs in real time.
    // The client therefore gives up at advance(10000), before the answer is sent.
    platform::ManualClock clock;
    ClockInstalled installed(&clock);
    StoreSimFault late;
    late.delayMs = 1500; // real time: long after the limit on the manual clock
    QVERIFY(m_sim.setFault(QStringLiteral("func_InserirComanda"), late));

    QStringList added;
    QCoro::Task<> first = insertWithin(&added, 10000);
    // Waiting until the simulator has logged the insert makes the timeout fire on a request that
    // is really in flight.
    QTRY_COMPARE(int(m_sim.requests().size()), 1);
    clock.advance(10000);
    QCOMPARE(datatest::runFailure(std::move(first)), QStringLiteral("TimeoutError"));

    // The answer goes out late; let the client see whatever reaches it.
    QTRY_VERIFY_WITH_TIMEOUT(m_sim.requests().at(0).at("outcome").get<std::string>() != "pending", 10000);
    // The extra event-loop turns let the late reply be delivered to the client, where nothing may
    // count it.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCOMPARE(added, QStringList());

    // With the delay cleared the retry is answered at once. added must then hold 149 exactly once,
    // with no second entry left by the abandoned attempt.
    QVERIFY(m_sim.clearFaults());
    QCOMPARE(datatest::runFailure(insertWithin(&added, 10000)), QString());
    QCOMPARE(added, QStringList{QStringLiteral("149")});
}

QTEST_GUILESS_MAIN(TestCmdService)
#include "tst_cmd_service.moc"
