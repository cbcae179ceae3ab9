// The NFC readers of the terminal itself: the UID answer of the PC/SC reader, and the demo's fake
// reader driven through its control socket (directly and with the fake-devices tool).

#include "data_test_support.h"
#include "platform/manual_clock.h"
#include "platform/nfc_reader/pcsc_nfc_reader.h"
#include "platform/nfc_reader/socket_nfc_reader.h"

#include <fake_devices/device_control.h>

#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QtTest>

using platform::nfc::NfcHandle;
using platform::nfc::NfcTag;
using platform::nfc::PcscNfcReader;
using platform::nfc::SocketNfcReader;

namespace {

// Awaits a single poll of the handle with a timeout of 15000 and hands the outcome back through
// the shared pointers. A tag goes into `out`; an `AppError` leaves `out` empty and puts its
// message into `failure`. The shared pointers keep both results alive after the `Poll` that
// started the coroutine has been copied and dropped.
QCoro::Task<NfcTag> pollOnce(std::shared_ptr<NfcHandle> handle, std::shared_ptr<std::optional<NfcTag>> out,
                             std::shared_ptr<QString> failure)
{
    // Only `platform::AppError` is caught. Any other exception leaves this coroutine unhandled and
    // is not turned into a failure text.
    try {
        *out = co_await handle->poll(15000);
    } catch (const platform::AppError &error) {
        *failure = error.message();
    }
    // The returned tag is always empty and no caller reads it. Results reach the test only through
    // `out` and `failure`.
    co_return NfcTag{};
}

} // namespace

// Each test gets a new `SocketNfcReader` installed under one per-process name. Control lines sent
// to that name's socket act on the reader that is installed at the time.
class TestNfcReaders : public QObject
{
    Q_OBJECT

    platform::ManualClock m_clock;
    // Built from the process id in `initTestCase`. It names both the reader and the socket that
    // `send` and the tool connect to.
    QString m_name;
    std::shared_ptr<SocketNfcReader> m_reader;

    // Runs a fixed 20 passes of the event loop rather than waiting on a condition. The passes give
    // coroutine resumptions and socket traffic time to run before the next check.
    void settle()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    // One control line over the socket, answered by this test's own event loop.
    QString send(const QString &line)
    {
        QLocalSocket socket;
        socket.connectToServer(fake_devices::socketName(m_name, QStringLiteral("nfc")));
        socket.write((line + QLatin1Char('\n')).toUtf8());
        // The reader's server runs in this thread, so a blocking wait alone would never let it
        // answer. Each of up to 500 passes waits 1 ms for the write, processes events, then waits
        // 1 ms for the reply.
        for (int i = 0; i < 500 && !socket.canReadLine(); ++i) {
            socket.waitForBytesWritten(1);
            QCoreApplication::processEvents();
            socket.waitForReadyRead(1);
        }
        // If no line arrived within the 500 passes, this returns an empty string, so
        // `startsWith("ok")` and `startsWith("erro")` checks both fail.
        return QString::fromUtf8(socket.readLine()).trimmed();
    }

    // A bundle of three shared pointers, so copies of a `Poll` all see the same handle, tag and
    // failure text.
    struct Poll
    {
        std::shared_ptr<NfcHandle> handle = std::make_shared<NfcHandle>();
        std::shared_ptr<std::optional<NfcTag>> tag = std::make_shared<std::optional<NfcTag>>();
        std::shared_ptr<QString> failure = std::make_shared<QString>();
    };
    Poll startPoll()
    {
        Poll poll;
        // The inner lambda takes `Poll` by value, so the coroutine holds its own copies of the
        // pointers. The reference capture of `poll` is only used during the `spawnEffect` call.
        platform::spawnEffect([&] { return [](Poll p) -> QCoro::Task<> { co_await pollOnce(p.handle, p.tag, p.failure); }(poll); });
        return poll;
    }

private slots:
    void initTestCase()
    {
        // The manual clock stays installed for the whole test case and is cleared in
        // `cleanupTestCase`.
        platform::Clock::setInstance(&m_clock);
        m_name = QStringLiteral("quillo-nfc-test-%1").arg(QCoreApplication::applicationPid());
    }
    void cleanupTestCase() { platform::Clock::setInstance(nullptr); }
    void init()
    {
        // Installed as the process-wide reader, so a fresh `NfcHandle`, as in
        // `readerOffFailsThePollAndIsNotAvailable`, reaches this instance.
        m_reader = std::make_shared<SocketNfcReader>(m_name);
        platform::nfc::NfcReader::install(m_reader);
    }
    void cleanup()
    {
        // A poll a test left waiting ends now, or its coroutine would wait forever.
        m_reader->fail(QStringLiteral("fim do teste"));
        settle();
        // The reader is uninstalled before the test's reference is dropped. The second `settle`
        // lets work left over from the teardown run out.
        platform::nfc::NfcReader::install(nullptr);
        m_reader.reset();
        settle();
    }

    // A success answer is the UID bytes followed by 90 00, and the UID comes back in upper-case
    // hex: 04 A1 B2 C3 90 00 gives "04A1B2C3". Rows with no UID bytes, fewer than two bytes,
    // another status word or 90 in the wrong place give no UID.
    void uidFromResponse_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<QString>("uid"); // "" none
        QTest::newRow("4-byte UID") << QByteArray::fromHex("04a1b2c39000") << "04A1B2C3";
        // `fromHex` skips characters that are not hex digits, so the space is ignored and this is
        // 04 11 22 33 44 55 66 90 00.
        QTest::newRow("7-byte UID") << QByteArray::fromHex("0411223344556690 00") << "04112233445566";
        QTest::newRow("status only") << QByteArray::fromHex("9000") << "";
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("one byte") << QByteArray::fromHex("90") << "";
        QTest::newRow("not supported (6A 81)") << QByteArray::fromHex("04a1b2c36a81") << "";
        QTest::newRow("wrong length (6C 00)") << QByteArray::fromHex("6c00") << "";
        QTest::newRow("90 01 is no success") << QByteArray::fromHex("04a19001") << "";
        QTest::newRow("00 90 reversed") << QByteArray::fromHex("04a10090") << "";
    }
    void uidFromResponse()
    {
        QFETCH(QByteArray, response);
        QFETCH(QString, uid);
        const std::optional<QString> got = PcscNfcReader::uidFromResponse(response);
        QCOMPARE(got.value_or(QString()), uid);
        // An empty expected UID means no value at all, not an empty string that is present.
        QCOMPARE(got.has_value(), !uid.isEmpty());
        QCOMPARE(PcscNfcReader::uidCommand(), QByteArray::fromHex("FFCA000000"));
    }

    void pcscWithoutServiceIsNotAvailable()
    {
        // If the pcscd socket exists the reader might really be available, so the test cannot show
        // the unavailable case.
        if (QFileInfo::exists(QStringLiteral("/run/pcscd/pcscd.comm")))
            QSKIP("a PC/SC service runs here");
        PcscNfcReader reader;
        // With no service, `isAvailable` answers false rather than failing, while `poll` fails
        // with a message.
        QCOMPARE(datatest::run(reader.isAvailable()), QVariant(false));
        const QString failure = datatest::failureOf([&] { datatest::run(reader.poll(1, 1000)); });
        QVERIFY(!failure.isEmpty());
    }

    void tapAnswersThePendingPoll()
    {
        const Poll poll = startPoll();
        settle();
        QVERIFY(m_reader->pending());
        // The poll is started and waiting before the tap arrives, and the tap answers it.
        QVERIFY(send("tap 04a1b2c3").startsWith("ok"));
        settle();
        QVERIFY(poll.tag->has_value());
        QCOMPARE((*poll.tag)->id, QStringLiteral("04A1B2C3"));
    }

    void tapWithoutPollWaitsForTheNext()
    {
        // A tap that arrives with no poll waiting is kept and delivered to the next poll, once
        // only.
        QVERIFY(send("tap 0badcafe").startsWith("ok"));
        const Poll poll = startPoll();
        settle();
        QVERIFY(poll.tag->has_value());
        QCOMPARE((*poll.tag)->id, QStringLiteral("0BADCAFE"));
        // Read once: the next poll waits.
        const Poll next = startPoll();
        settle();
        QVERIFY(!next.tag->has_value());
        QVERIFY(m_reader->pending());
    }

    void readerOffFailsThePollAndIsNotAvailable()
    {
        const Poll poll = startPoll();
        settle();
        // "nfc off" fails the waiting poll with an error instead of leaving it waiting.
        QCOMPARE(send("nfc off"), QStringLiteral("ok"));
        settle();
        QVERIFY(!poll.tag->has_value());
        QVERIFY(!poll.failure->isEmpty());
        NfcHandle handle;
        QVERIFY(!datatest::run(handle.isAvailable()));
        // While the reader is off, taps are refused with an "erro" answer.
        QVERIFY(send("tap 04A1").startsWith("erro"));
        QCOMPARE(send("nfc on"), QStringLiteral("ok"));
        QVERIFY(datatest::run(handle.isAvailable()));
    }

    void badCommandsAreRefused_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("not hex") << "tap XYZ";
        QTest::newRow("no uid") << "tap";
        // 40 hex digits, refused as too long.
        QTest::newRow("too long") << QStringLiteral("tap ") + QString(40, u'A');
        QTest::newRow("unknown") << "finger 1";
        QTest::newRow("nfc maybe") << "nfc maybe";
    }
    void badCommandsAreRefused()
    {
        QFETCH(QString, line);
        QVERIFY(send(line).startsWith("erro"));
        QVERIFY(!m_reader->pending());
    }

    void theToolSendsATap()
    {
        const Poll poll = startPoll();
        settle();
        QProcess tool;
        // `FAKE_DEVICES_TOOL` is a path set by the build. `--name` points the tool at this test's
        // socket.
        tool.start(QStringLiteral(FAKE_DEVICES_TOOL), {"--name", m_name, "tap", "04c0ffee"});
        // The tool's connection is served by this process's event loop, so events are processed
        // between 10 ms waits, up to 500 times.
        for (int i = 0; i < 500 && !tool.waitForFinished(10); ++i)
            QCoreApplication::processEvents();
        QCOMPARE(tool.exitCode(), 0);
        settle();
        QVERIFY(poll.tag->has_value());
        QCOMPARE((*poll.tag)->id, QStringLiteral("04C0FFEE"));
    }
};

QTEST_GUILESS_MAIN(TestNfcReaders)
#include "tst_nfc_readers.moc"
