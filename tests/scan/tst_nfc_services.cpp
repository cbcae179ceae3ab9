// The NFC tag links: the terminal's own map in its preferences and the store server's tag table
// (against the simulator), including the failures that must not read as "nothing there".

#include "scan_store.h"

#include "core/services/nfc_remote_service.h"
#include "core/services/nfc_service.h"
#include "data_test_support.h"
#include "platform/console.h"
#include "platform/manual_clock.h"
#include "platform/preferences.h"
#include "storesimfixture.h"

#include <QtTest>

namespace {

using scantest::bodiesOf;

// Collects the "path" of each recorded request, with an empty string where a request has none.
QStringList pathsOf(const storesim::Json &requests)
{
    QStringList out;
    for (const auto &entry : requests)
        out << QString::fromStdString(entry.value("path", std::string()));
    return out;
}

} // namespace

// One store simulator serves the whole run. `init` resets it and removes the local tag map before
// every test.
class TestNfcServices : public QObject
{
    Q_OBJECT

    StoreSimFixture m_sim;
    QTemporaryDir m_support;

private slots:
    void initTestCase()
    {
        QVERIFY(datatest::startStore(m_support, m_sim));
    }
    void init()
    {
        QVERIFY(m_sim.reset());
        platform::Preferences::instance().remove(NfcService::kPreference);
    }

    // Links keep insertion order. Relinking BB01 to "9" keeps it first, so the first tag linked to
    // "12" becomes AA02, and once AA02 is removed no tag is linked to "12".
    void localLinksKeepTheirOrder()
    {
        QVERIFY(NfcService::saveMapping("BB01", "12"));
        QVERIFY(NfcService::saveMapping("AA02", "12"));
        QVERIFY(NfcService::saveMapping("CC03", "7"));
        // The first tag linked to 12, not the first in sorted order.
        QCOMPARE(NfcService::getIdForComanda("12").value_or("<none>"), QStringLiteral("BB01"));
        QCOMPARE(NfcService::getComandaForId("CC03").value_or("<none>"), QStringLiteral("7"));
        QVERIFY(NfcService::saveMapping("BB01", "9"));
        QCOMPARE(NfcService::getMappings().front(), (std::pair<QString, QString>("BB01", "9")));
        QCOMPARE(NfcService::getIdForComanda("12").value_or("<none>"), QStringLiteral("AA02"));
        QVERIFY(NfcService::removeMapping("AA02"));
        QCOMPARE(NfcService::getIdForComanda("12"), std::nullopt);
        // The stored text is compact JSON, in insertion order, with no spaces.
        QCOMPARE(*platform::Preferences::instance().getString(NfcService::kPreference), QStringLiteral(R"({"BB01":"9","CC03":"7"})"));
    }

    void aTagWrittenTwiceKeepsItsFirstLink()
    {
        // Saving another link rewrites the whole object: a tag that stands twice in it must keep
        // the comanda it is read as, not take the later one's.
        platform::Preferences::instance().setString(NfcService::kPreference, QStringLiteral("{\"04A1\":\"12\",\"04B2\":\"13\",\"04A1\":\"99\"}"));
        // When a key appears twice, the first occurrence is the one that is read, and the
        // duplicate is not counted as a mapping.
        QCOMPARE(NfcService::getComandaForId("04A1").value_or("<none>"), QStringLiteral("12"));
        QCOMPARE(int(NfcService::getMappings().size()), 2);
        QVERIFY(NfcService::saveMapping("04C3", "14"));
        QCOMPARE(NfcService::getComandaForId("04A1").value_or("<none>"), QStringLiteral("12"));
        // Rewriting drops the later duplicate "04A1":"99" and appends the new link at the end.
        QCOMPARE(*platform::Preferences::instance().getString(NfcService::kPreference), QStringLiteral("{\"04A1\":\"12\",\"04B2\":\"13\",\"04C3\":\"14\"}"));
    }

    // Each row stores something that is not a JSON object whose values are all strings.
    void unreadablePreference_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not JSON") << "{nope";
        QTest::newRow("an array") << R"(["A","1"])";
        QTest::newRow("a non-text value") << R"({"A":"1","B":2})";
        QTest::newRow("a number") << "5";
    }
    void unreadablePreference()
    {
        QFETCH(QString, stored);
        platform::Preferences::instance().setString(NfcService::kPreference, stored);
        // An unreadable preference reads as an empty map, not as an error.
        QVERIFY(NfcService::getMappings().empty());
        QCOMPARE(NfcService::getComandaForId("A"), std::nullopt);
        // The next save writes a sound object again.
        QVERIFY(NfcService::saveMapping("A", "3"));
        // The save replaces the unreadable text outright instead of merging with it.
        QCOMPARE(*platform::Preferences::instance().getString(NfcService::kPreference), QStringLiteral(R"({"A":"3"})"));
    }

    void serverRows()
    {
        // An empty table: the highest id is 0, so the first link gets id 1; nothing failed.
        StoreSimFault emptyTable;
        emptyTable.status = 200;
        emptyTable.body = QByteArray("[]");
        QVERIFY(m_sim.setFault("func_GetCmdRfid", emptyTable));
        const auto none = datatest::run(NfcRemoteService::getMaxId());
        QVERIFY(!none.failed);
        QCOMPARE(none.value, qint64(0));
        // With the faults cleared, the simulator answers from its demo data again.
        m_sim.clearFaults();

        auto seeded = datatest::run(NfcRemoteService::getMaxId());
        QVERIFY(!seeded.failed);
        // The demo store holds one link, id 1.
        QCOMPARE(seeded.value, qint64(1));
        // The arguments are id, whether this is an update, tag and comanda. Ids 2 and 3 follow the
        // seeded highest id of 1, so the highest id is 3 afterwards.
        QVERIFY(datatest::run(NfcRemoteService::postComandaRfid(2, false, "04AA", "57")));
        QVERIFY(datatest::run(NfcRemoteService::postComandaRfid(3, false, "04BB", "58")));
        auto row = datatest::run(NfcRemoteService::getComandaRfid("57"));
        QVERIFY(!row.failed);
        QVERIFY(row.value);
        QCOMPARE(row.value->find(u"serial_nfc")->text(), QStringLiteral("04AA"));
        QCOMPARE(datatest::run(NfcRemoteService::getMaxId()).value, qint64(3));
        // A new tag for comanda 57: the update form.
        QVERIFY(datatest::run(NfcRemoteService::postComandaRfid(2, true, "04CC", "57")));
        QCOMPARE(datatest::run(NfcRemoteService::getComandaRfid("57")).value->find(u"serial_nfc")->text(), QStringLiteral("04CC"));
        const QStringList bodies = bodiesOf(m_sim.requests(), "func_PostCmdRfid");
        // Each body is a one-element array. The insert form sends `serial_rfid` as null and
        // `chk_ativo` as "T".
        QCOMPARE(bodies, (QStringList{
                             R"([{"id":2,"serial_rfid":null,"serial_nfc":"04AA","num_comanda":"57","chk_ativo":"T"}])",
                             R"([{"id":3,"serial_rfid":null,"serial_nfc":"04BB","num_comanda":"58","chk_ativo":"T"}])",
                             R"([{"id":2,"serial_nfc":"04CC"}])"}));
        // Each tag POST says its body is JSON.
        for (const auto &entry : m_sim.requests()) {
            if (!QString::fromStdString(entry.value("path", std::string())).contains("func_PostCmdRfid"))
                continue;
            QStringList contentTypes;
            // Headers are recorded as name/value pairs. The name is matched without regard to
            // case, and exactly one content-type is expected.
            for (const auto &header : entry["headers"])
                if (QString::fromStdString(header[0].get<std::string>()).compare("content-type", Qt::CaseInsensitive) == 0)
                    contentTypes << QString::fromStdString(header[1].get<std::string>());
            QCOMPARE(contentTypes, QStringList{"application/json"});
        }
        const QStringList paths = pathsOf(m_sim.requests()).filter("GetCmdRfid");
        // The comanda is quoted in the look-up path, whether it was recorded raw or
        // percent-encoded (%27 is the apostrophe).
        QVERIFY(paths.contains("/datasnap/rest/tvesmar/func_GetCmdRfid/T/num_comanda='57'") || paths.join(' ').contains("num_comanda=%2757%27"));
    }

    // None of these is plain ASCII digits: a letter, a quote-laden string, an empty string and a
    // full-width digit.
    void notDigitsSendNothing_data()
    {
        QTest::addColumn<QString>("comanda");
        QTest::newRow("5a") << "5a";
        QTest::newRow("quote") << "5' or '1'='1";
        QTest::newRow("empty") << "";
        QTest::newRow("full-width") << QString::fromUtf8("５");
    }
    void notDigitsSendNothing()
    {
        QFETCH(QString, comanda);
        auto row = datatest::run(NfcRemoteService::getComandaRfid(comanda));
        QVERIFY(!row.failed);
        QVERIFY(!row.value);
        // The refusal happens before any request is made: the simulator records nothing.
        QCOMPARE(m_sim.requests().size(), size_t(0));
    }

    // Each row is a failure that must not read as an empty table: an error page, a 404 even though
    // its body is valid JSON, an object instead of an array, or no answer at all.
    void failuresAreNotEmptiness_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hang");
        QTest::newRow("HTML page") << "func_GetCmdRfid" << 500 << QByteArray("<html>erro</html>") << false;
        QTest::newRow("status 404 with JSON") << "func_GetCmdRfid" << 404 << QByteArray("[]") << false;
        QTest::newRow("an object") << "func_GetCmdRfid" << 200 << QByteArray(R"({"id":1})") << false;
        QTest::newRow("time-out") << "func_GetCmdRfid" << 0 << QByteArray() << true;
    }
    void failuresAreNotEmptiness()
    {
        QFETCH(QString, function);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, hang);
        StoreSimFault fault;
        if (hang) {
            // A hanging fault never answers, so only the clock's time limit can end the requests.
            fault.hang = true;
        } else {
            fault.status = status;
            fault.body = body;
        }
        QVERIFY(m_sim.setFault(function, fault));
        platform::ManualClock clock;
        platform::ConsoleCapture console;
        // The manual clock is installed only for the hanging case, so advancing it is what fires
        // the time limits.
        if (hang)
            platform::Clock::setInstance(&clock);
        auto rowTask = NfcRemoteService::getComandaRfid("57");
        auto maxTask = NfcRemoteService::getMaxId();
        // Both tasks are created before either is run, so both requests are in flight. The test
        // waits until the simulator has recorded both, then moves the clock 10000 ahead.
        if (hang) {
            QTRY_COMPARE(m_sim.requests().size(), size_t(2));
            clock.advance(10000);
        }
        const auto row = datatest::run(std::move(rowTask));
        const auto max = datatest::run(std::move(maxTask));
        // The global clock is cleared before the checks. A failing check returns early, and
        // `clock` would then go out of scope while still installed.
        platform::Clock::setInstance(nullptr);
        QVERIFY(row.failed);
        QVERIFY(!row.value);
        QVERIFY(max.failed);
        // Each service logs its own prefixed message when it fails.
        QVERIFY(console.anyContains("Erro ao buscar RFID no servidor: "));
        QVERIFY(console.anyContains("Erro ao calcular Max ID no servidor: "));
        m_sim.clearFaults();
    }

    void postRefusals()
    {
        StoreSimFault fault;
        fault.status = 500;
        fault.body = QByteArray("<html>falhou</html>");
        QVERIFY(m_sim.setFault("func_PostCmdRfid", fault));
        platform::ConsoleCapture console;
        QVERIFY(!datatest::run(NfcRemoteService::postComandaRfid(1, false, "04AA", "57")));
        // The logged refusal includes the status code and the body of the answer.
        QVERIFY(console.contains("Failed to save NFC mapping on server: 500 <html>falhou</html>"));
        m_sim.clearFaults();
        // The update form for an id the table does not hold: the server's 500 page.
        QVERIFY(!datatest::run(NfcRemoteService::postComandaRfid(99, true, "04AA", "57")));
        QVERIFY(datatest::run(NfcRemoteService::postComandaRfid(2, false, "04AA", "57")));
        QVERIFY(console.contains("NFC mapping saved successfully on server"));
    }
};

QTEST_GUILESS_MAIN(TestNfcServices)
#include "tst_nfc_services.moc"
