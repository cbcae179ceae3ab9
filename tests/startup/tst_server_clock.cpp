// The server clock: parsing the server's time text, measuring the offset against the store
// simulator (whose answers the test sets) and keeping it in the preferences. The clock display
// is tested with the screens (tests/ui/tst_server_clock_widget).

#include "startup_test_support.h"

#include "core/services/server_clock.h"
#include "platform/async.h"
#include "platform/errors.h"

#include <storesimfixture.h>

#include <QTest>

using namespace std::chrono;

namespace {

const QDateTime kStart(QDate(2025, 3, 5), QTime(9, 7, 2));

QString errorOf(QCoro::Task<> task, QString *type = nullptr)
{
    try {
        platform::waitFor(std::move(task));
    } catch (...) {
        if (type)
            *type = platform::errorTypeName(std::current_exception());
        return platform::errorText(std::current_exception());
    }
    return QStringLiteral("<no error>");
}

} // namespace

class TestServerClock : public QObject
{
    Q_OBJECT

    StoreSimFixture m_sim;

    platform::HttpHeaders headers() const { return {{QByteArrayLiteral("authorization"), m_sim.authorization()}}; }
    QString address() const { return m_sim.baseUrl().toString() + QStringLiteral("/datasnap/rest/tvesmar/getservertime"); }
    void answerTime(const QByteArray &body, int status = 200)
    {
        StoreSimFault fault;
        fault.status = status;
        fault.body = body;
        fault.contentType = QByteArrayLiteral("application/json");
        QVERIFY(m_sim.setFault(QStringLiteral("getservertime"), fault));
    }
    std::optional<qint64> stored() const
    {
        return platform::Preferences::instance().getInt(QString::fromLatin1(ServerClock::preferenceKey));
    }

private slots:
    void initTestCase() { QVERIFY(m_sim.start()); }
    // Requests a test gave up on while the simulator hung are still open (a time-out stops the
    // wait, not the request): ending the simulator drops their connections, and the event loop
    // must run until the client has seen that, so that their tasks end with a connection error
    // instead of outliving the test. No clock rule depends on this wait.
    void cleanupTestCase()
    {
        m_sim.stop();
        QTest::qWait(300);
    }

    void init()
    {
        QVERIFY(m_sim.reset());
        ServerClock::_offset = microseconds(0);
    }

    void parsesTheServersTimeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("date and time") << "05/03/2025 09:12:02" << QDateTime(QDate(2025, 3, 5), QTime(9, 12, 2));
        QTest::newRow("blanks around") << "  31/12/2024 23:59:59 " << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59));
        QTest::newRow("date alone is midnight") << "25/12/2024" << QDateTime(QDate(2024, 12, 25), QTime(0, 0, 0));
        QTest::newRow("one-digit fields") << "5/3/2025 9:7:2" << QDateTime(QDate(2025, 3, 5), QTime(9, 7, 2));
    }

    void parsesTheServersTimeText()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        QCOMPARE(ServerClock::_parseBrDateTime(text), expected);
    }

    void refusesTextsThatAreNoTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("missing year") << "05/03";
        QTest::newRow("letters") << "ab/03/2025 10:00:00";
        QTest::newRow("missing seconds") << "05/03/2025 10:00";
        QTest::newRow("iso form") << "2025-03-05T10:00:00";
        QTest::newRow("no such day") << "31/02/2025 10:00:00";
    }

    void refusesTextsThatAreNoTime()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(platform::FormatError, ServerClock::_parseBrDateTime(text));
    }

    void withoutStoredOffsetNowIsTheLocalClock()
    {
        TestFolders folders;
        InstalledClock installed(kStart);
        ServerClock::_offset = microseconds(123456);
        ServerClock::load();
        QCOMPARE(ServerClock::_offset, microseconds(0));
        QCOMPARE(ServerClock::now(), kStart);
    }

    // The server reads its clock halfway through the round trip as the app clock measures it.
    void measuresTheOffsetAtHalfTheRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("serverTime");
        QTest::addColumn<qint64>("roundTripMicros");
        QTest::addColumn<qint64>("offsetMillis");
        // Five minutes ahead, 400 ms there and back: the server read its clock at t0 + 200 ms.
        QTest::newRow("5 min ahead, 400 ms") << QByteArray("05/03/2025 09:12:02") << qint64(400000) << qint64(300000 - 200);
        // 3 ms halves to 1 ms: the fraction is dropped.
        QTest::newRow("3 ms round trip") << QByteArray("05/03/2025 09:12:02") << qint64(3000) << qint64(300000 - 1);
        // The local clock ahead of the server gives a negative offset.
        QTest::newRow("local clock ahead") << QByteArray("05/03/2025 09:06:02") << qint64(0) << qint64(-60000);
        QTest::newRow("date without time") << QByteArray("05/03/2025") << qint64(0) << qint64(-(9 * 3600 + 7 * 60 + 2) * 1000);
    }

    void measuresTheOffsetAtHalfTheRoundTrip()
    {
        QFETCH(QByteArray, serverTime);
        QFETCH(qint64, roundTripMicros);
        QFETCH(qint64, offsetMillis);
        TestFolders folders;
        InstalledClock installed(kStart);
        answerTime("{\"result\":[\"" + serverTime + "\"]}");

        auto sync = ServerClock::syncDatasnapServerTime(headers(), address());
        installed.clock.advanceMicros(roundTripMicros); // while the request is in flight
        platform::waitFor(std::move(sync));

        QCOMPARE(ServerClock::_offset, microseconds(offsetMillis * 1000));
        QCOMPARE(stored(), std::optional<qint64>(offsetMillis));
        QCOMPARE(ServerClock::now(), kStart.addMSecs(roundTripMicros / 1000 + offsetMillis));

        // A later start takes the stored value, negative ones included.
        ServerClock::_offset = microseconds(0);
        platform::Preferences::instance().reload();
        ServerClock::load();
        QCOMPARE(ServerClock::_offset, microseconds(offsetMillis * 1000));
    }

    void storesWholeMillisecondsTruncatedTowardZero()
    {
        TestFolders folders;
        InstalledClock installed(kStart);
        // An odd sub-millisecond start makes the offset carry a fraction of a millisecond.
        installed.clock.setWallTime(kStart.addMSecs(1)); // 09:07:02.001
        installed.clock.advanceMicros(500);              // 09:07:02.0015
        answerTime("{\"result\":[\"05/03/2025 09:07:00\"]}");
        platform::waitFor(ServerClock::syncDatasnapServerTime(headers(), address()));
        QCOMPARE(ServerClock::_offset, microseconds(-2001500));
        QCOMPARE(stored(), std::optional<qint64>(-2001));
    }

    void failuresLeaveOffsetAndPreferenceAlone_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("status 404") << 404 << QByteArray("nada") << "AppError"
                                    << "Exception: Falha ao buscar hora do servidor. HTTP 404";
        QTest::newRow("empty result quotes the body") << 200 << QByteArray("{\"result\":[]}") << "AppError"
                                                      << "Exception: Resposta sem result[0]. Body: {\"result\":[]}";
        QTest::newRow("missing result") << 200 << QByteArray("{\"x\":1}") << "AppError"
                                        << "Exception: Resposta sem result[0]. Body: {\"x\":1}";
        QTest::newRow("null result") << 200 << QByteArray("{\"result\":null}") << "AppError"
                                     << "Exception: Resposta sem result[0]. Body: {\"result\":null}";
        QTest::newRow("not json") << 200 << QByteArray("<html>") << "FormatError" << QString();
        QTest::newRow("not an object") << 200 << QByteArray("[\"05/03/2025 10:00:00\"]") << "TypeError" << QString();
        QTest::newRow("time text unreadable") << 200 << QByteArray("{\"result\":[\"amanhã\"]}") << "FormatError" << QString();
    }

    void failuresLeaveOffsetAndPreferenceAlone()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, type);
        QFETCH(QString, text);
        TestFolders folders;
        InstalledClock installed(kStart);
        platform::Preferences::instance().setInt(QString::fromLatin1(ServerClock::preferenceKey), 777);
        ServerClock::load();
        answerTime(body, status);

        QString actualType;
        const QString actual = errorOf(ServerClock::syncDatasnapServerTime(headers(), address()), &actualType);
        QCOMPARE(actualType, type);
        if (!text.isEmpty())
            QCOMPARE(actual, text);
        QCOMPARE(ServerClock::_offset, microseconds(777000));
        QCOMPARE(stored(), std::optional<qint64>(777));
    }

    void aSilentServerTimesOutAfterFourSeconds()
    {
        TestFolders folders;
        InstalledClock installed(kStart);
        StoreSimFault hang;
        hang.hang = true;
        QVERIFY(m_sim.setFault(QStringLiteral("getservertime"), hang));
        auto sync = ServerClock::syncDatasnapServerTime(headers(), address());
        settle();
        installed.clock.advance(3999);
        settle();
        QString type;
        installed.clock.advance(1);
        QCOMPARE(errorOf(std::move(sync), &type).isEmpty(), false);
        QCOMPARE(type, QStringLiteral("TimeoutError"));
        QCOMPARE(ServerClock::_offset, microseconds(0));
        QCOMPARE(stored(), std::nullopt);
    }

    void noServerIsAConnectionError()
    {
        TestFolders folders;
        InstalledClock installed(kStart);
        StoreSimFixture gone;
        QVERIFY(gone.start());
        const QString url = gone.baseUrl().toString() + QStringLiteral("/datasnap/rest/tvesmar/getservertime");
        gone.stop();
        QString type;
        errorOf(ServerClock::syncDatasnapServerTime(headers(), url), &type);
        QCOMPARE(type, QStringLiteral("ConnectionError"));
    }

    void theRealServerAnswerIsRead()
    {
        // The simulator's own answer, a little ahead of this machine's clock.
        TestFolders folders;
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime start = now.addMSecs(-now.time().msec()); // whole second
        InstalledClock installed(start);
        StoreSimFixture ahead({QStringLiteral("--clock-offset-ms"), QStringLiteral("300000")});
        QVERIFY(ahead.start());
        auto sync = ServerClock::syncDatasnapServerTime(
            {{QByteArrayLiteral("authorization"), ahead.authorization()}},
            ahead.baseUrl().toString() + QStringLiteral("/datasnap/rest/tvesmar/getservertime"));
        installed.clock.advance(400);
        platform::waitFor(std::move(sync));
        // The text has whole seconds and the real machine moved a little meanwhile.
        QVERIFY2(qAbs(*stored() - 299800) <= 1500, qPrintable(QString::number(*stored())));
    }
};

QTEST_GUILESS_MAIN(TestServerClock)
#include "tst_server_clock.moc"
