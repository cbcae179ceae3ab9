// The Bizerba scale driver and the mode, through the host's real dispatcher and the OPOS stand-in.

#include "bizerba_test_support.h"

#include "ball/ball_prefs.h"
#include "ball/bizerba_ball.h"
#include "ball/bizerba_scale_log.h"
#include "core/services/bizerba_prefs.h"
#include "settings.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>

using engine::Value;
using engine::ValueMap;

namespace {

// Records the methods that reach the host, then lets the real dispatcher answer them.
struct Recorder
{
    // Call names in arrival order; the tests compare the whole list, so an extra, missing or
    // reordered call fails them.
    QStringList methods;
    // The global isBizerba flag as it stood when each call arrived, index-aligned with methods, so
    // a test can check when the flag flips relative to the calls.
    QList<bool> bizerbaAtCall;
    engine::MethodChannel channel;

    explicit Recorder(engine::BinaryMessenger *hostEnd)
        : channel(hostEnd, BizerbaChannelName)
    {
        // The call is recorded before it is handed to HandleBizerbaCall, so it is listed even when
        // the dispatcher answers with an error.
        channel.setMethodCallHandler([this](const engine::MethodCall &call, engine::MethodReply reply) {
            methods << call.method;
            bizerbaAtCall << isBizerba;
            HandleBizerbaCall(call, reply);
        });
    }
};

// A host that answers every call with a fixed value, for replies of the wrong type.
struct FixedHost
{
    engine::MethodChannel channel;
    FixedHost(engine::BinaryMessenger *hostEnd, Value answer)
        : channel(hostEnd, BizerbaChannelName)
    {
        // The answer is captured by value and every method gets the same reply, which feeds the
        // driver replies of a type it does not expect.
        channel.setMethodCallHandler([answer](const engine::MethodCall &, engine::MethodReply reply) { reply.success(answer); });
    }
};

// Connection, price, tare, weight and mode live in statics shared by all tests; init and cleanup
// both reset them so no test sees another's state.
void resetStatics()
{
    BizerbaBall::connected = false;
    BizerbaBall::comClassMissing = false;
    BizerbaBall::price = 0;
    BizerbaBall::taraG = 0;
    BizerbaBall::peso.clear();
    isBizerba = false;
    BallPrefs::ballOn = false;
}

QStringList logEntries()
{
    const QString text = BizerbaScaleLog::read();
    // Log entries are separated by a line of three dashes; SkipEmptyParts drops the empty piece
    // after the last separator, so an empty log gives an empty list.
    QStringList entries = text.split(QStringLiteral("---\n"), Qt::SkipEmptyParts);
    return entries;
}

} // namespace

class TestBizerbaScale : public QObject
{
    Q_OBJECT

private slots:
    void init() { resetStatics(); }
    void cleanup() { resetStatics(); }

    void missingControlClassStopsReconnecting();
    void weighsPricesAndTares();
    void refusedTares_data();
    void refusedTares();
    void errorReplyKeepsTheWeight();
    void disconnectClearsAndNeverFails();
    void missingHostReachesTheCaller();
    void wrongTypedReplies();
    void loadForcesTheScaleOn();
    void saveOrderAndWindow();
    void failingSaveKeepsTheMode();
};

void TestBizerbaScale::missingControlClassStopsReconnecting()
{
    HostFixture host;
    Recorder recorder(host.messenger.hostEnd());
    platform::ConsoleCapture console;

    // No stand-in registered: the control class is unknown, as on a PC without the driver.
    QCOMPARE(platform::waitFor(BizerbaBall::connectTo()), false);
    // The failure is reported three ways: the comComClassMissing flag, a console line tagged with
    // the method, and a scale-log entry headed by the method name.
    QVERIFY(BizerbaBall::comClassMissing);
    QVERIFY(!BizerbaBall::connected);
    QVERIFY(console.anyContains(QStringLiteral("[BIZERBA][connectTo] ")));
    QVERIFY(console.anyContains(QStringLiteral("0x80040154")));
    QVERIFY(BizerbaScaleLog::read().contains(QStringLiteral("] connectTo\n")));

    // The controls appear; the next weight request goes straight to the weight.
    SimFixture sim(QJsonObject{{"weights", QJsonArray{"1234"}}});
    // With the flag set, the weight request reconnects first: the recorder shows one scaleConnect
    // and then scaleReadWeight, with no retry in between.
    platform::waitFor(BizerbaBall::priceTrigger());
    QCOMPARE(recorder.methods, (QStringList{"scaleConnect", "scaleReadWeight"}));
    // The simulator weight "1234" is expected back as "1.234", three decimals.
    QCOMPARE(BizerbaBall::peso, QStringLiteral("1.234"));

    // A later successful connection clears the flag.
    QVERIFY(platform::waitFor(BizerbaBall::connectTo()));
    QVERIFY(!BizerbaBall::comClassMissing);
    QVERIFY(BizerbaBall::connected);
}

void TestBizerbaScale::weighsPricesAndTares()
{
    HostFixture host;
    SimFixture sim(QJsonObject{{"weights", QJsonArray{"1234"}}});
    Recorder recorder(host.messenger.hostEnd());

    // The tare is given in kilograms with a decimal comma and kept in grams: 0,040 kg becomes 40
    // g.
    platform::waitFor(BizerbaBall::sendTara(QStringLiteral("0,040")));
    QCOMPARE(BizerbaBall::taraG, 40);
    // The price also takes a decimal comma: "55,90" is stored as 55.9.
    platform::waitFor(BizerbaBall::sendPrice(QStringLiteral("55,90")));
    QCOMPARE(BizerbaBall::price, 55.9);
    platform::waitFor(BizerbaBall::priceTrigger());
    QCOMPARE(BizerbaBall::peso, QStringLiteral("1.234"));
    // Connected once, by the first call; each change sends price and tare together.
    QCOMPARE(recorder.methods, (QStringList{"scaleConnect", "scaleSendPriceTara", "scaleSendPriceTara", "scaleReadWeight"}));
    // The tare reaches the simulated device in grams, so its trace holds 40.
    QVERIFY(SimFixture::lines().join('\n').contains(QStringLiteral("40")));

    // Resetting clears price, tare and weight together and ends with a scaleZero call to the host.
    platform::waitFor(BizerbaBall::resetPriceAndTara());
    QCOMPARE(BizerbaBall::price, 0.0);
    QCOMPARE(BizerbaBall::taraG, 0);
    QCOMPARE(BizerbaBall::peso, QString());
    QCOMPARE(recorder.methods.last(), QStringLiteral("scaleZero"));
    // None of these calls failed, and the log is expected to stay empty after them.
    QCOMPARE(BizerbaScaleLog::read(), QString());

    // "nan" and "inf" read as 0.
    platform::waitFor(BizerbaBall::sendPrice(QStringLiteral("nan")));
    QCOMPARE(BizerbaBall::price, 0.0);
    platform::waitFor(BizerbaBall::sendTara(QStringLiteral("inf")));
    QCOMPARE(BizerbaBall::taraG, 0);
}

void TestBizerbaScale::refusedTares_data()
{
    QTest::addColumn<QString>("tare");
    QTest::addColumn<QString>("line");
    QTest::newRow("negative") << "-0,010" << "Tara negativa bloqueada: -0,010";
    // 2147484 kg is 2147484000 g, past 2147483647, the largest signed 32-bit value, so the tare is
    // refused rather than stored in taraG.
    QTest::newRow("past 32-bit grams") << "2147484" << "Tara inválida bloqueada: 2147484";
}

void TestBizerbaScale::refusedTares()
{
    QFETCH(QString, tare);
    QFETCH(QString, line);
    HostFixture host;
    SimFixture sim;
    Recorder recorder(host.messenger.hostEnd());
    // A non-zero starting tare shows that a refused value leaves the previous one in place.
    BizerbaBall::taraG = 150;

    platform::waitFor(BizerbaBall::sendTara(tare));
    // The refusal happens before any call to the host, so nothing is recorded.
    QCOMPARE(recorder.methods, QStringList());
    QCOMPARE(BizerbaBall::taraG, 150);
    const QStringList entries = logEntries();
    // Each refusal writes exactly one log entry.
    QCOMPARE(entries.size(), 1);
    const QStringList lines = entries.first().split('\n', Qt::SkipEmptyParts);
    // Stamp and place, the error, no trace.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].endsWith(QStringLiteral("] sendTara")));
    QCOMPARE(lines[1], line);
}

void TestBizerbaScale::errorReplyKeepsTheWeight()
{
    HostFixture host;
    SimFixture sim(QJsonObject{{"weights", QJsonArray{"sem peso"}},
                               {"scale", QJsonObject{{"members", QJsonObject{{"DirectIO(900)", QJsonObject{{"result", 111}}}}}}}});
    platform::ConsoleCapture console;
    BizerbaBall::peso = QStringLiteral("0.500");

    platform::waitFor(BizerbaBall::priceTrigger());
    // A failed read keeps the last weight instead of clearing it.
    QCOMPARE(BizerbaBall::peso, QStringLiteral("0.500"));
    QVERIFY(console.anyContains(QStringLiteral("[BIZERBA][priceTrigger] ")));
    QVERIFY(BizerbaScaleLog::read().contains(QStringLiteral("] priceTrigger\nChannelError(scale, ")));
}

void TestBizerbaScale::disconnectClearsAndNeverFails()
{
    {
        HostFixture host;
        SimFixture sim;
        QVERIFY(platform::waitFor(BizerbaBall::connectTo()));
        BizerbaBall::peso = QStringLiteral("1.000");
        platform::waitFor(BizerbaBall::disconnect());
        QVERIFY(!BizerbaBall::connected);
        QCOMPARE(BizerbaBall::peso, QString());
    }
    MissingHostFixture missing;
    BizerbaBall::connected = true;
    BizerbaBall::peso = QStringLiteral("1.000");
    // failureOf gives an empty string on success: disconnect does not pass NotImplementedError on,
    // yet still clears the connection and weight and logs the error.
    QCOMPARE(failureOf(BizerbaBall::disconnect()), QString());
    QVERIFY(!BizerbaBall::connected);
    QCOMPARE(BizerbaBall::peso, QString());
    QVERIFY(BizerbaScaleLog::read().contains(QStringLiteral("] disconnect\nNotImplementedError")));
}

void TestBizerbaScale::missingHostReachesTheCaller()
{
    MissingHostFixture missing;
    const QString notImplemented = QStringLiteral("NotImplementedError");
    // Apart from disconnect and load, each call passes NotImplementedError through to its caller
    // and leaves isBizerba false.
    QCOMPARE(failureOf(BizerbaBall::connectTo()), notImplemented);
    QCOMPARE(failureOf(BizerbaBall::priceTrigger()), notImplemented);
    QCOMPARE(failureOf(BizerbaBall::sendPrice(QStringLiteral("1"))), notImplemented);
    QCOMPARE(failureOf(BizerbaBall::resetPriceAndTara()), notImplemented);
    QCOMPARE(failureOf(BizerbaPrefs::hardwareId()), notImplemented);
    QCOMPARE(failureOf(BizerbaPrefs::save(true)), notImplemented);
    QVERIFY(!isBizerba);
    // Load is the other exception: a missing host gives no failure and leaves the mode off.
    QCOMPARE(failureOf(BizerbaPrefs::load()), QString());
    QVERIFY(!isBizerba);

    // No main context at all.
    platform::AppContext other(nullptr, QString());
    // The context here is built with a null messenger; connectTo still reports
    // NotImplementedError.
    other.makeMainEngine();
    QCOMPARE(failureOf(BizerbaBall::connectTo()), notImplemented);
}

void TestBizerbaScale::wrongTypedReplies()
{
    SupportFolder folder;
    engine::InProcessMessenger messenger;
    // The app end is wired by hand, so FixedHost, not the real dispatcher, answers every call.
    platform::AppContext context(messenger.appEnd(), QString());
    context.makeMainEngine();
    {
        // A bare string where another type is expected: the weight is kept, an entry is logged,
        // and load leaves the mode off.
        FixedHost host(messenger.hostEnd(), QStringLiteral("1234"));
        BizerbaBall::connected = true;
        BizerbaBall::peso = QStringLiteral("0.200");
        platform::waitFor(BizerbaBall::priceTrigger());
        QCOMPARE(BizerbaBall::peso, QStringLiteral("0.200"));
        QVERIFY(BizerbaScaleLog::read().contains(QStringLiteral("] priceTrigger\n")));

        platform::waitFor(BizerbaPrefs::load());
        QVERIFY(!isBizerba);
    }
    {
        // A null reply is read as weight zero, "0.000", and as an empty hardware id.
        FixedHost host(messenger.hostEnd(), Value());
        platform::waitFor(BizerbaBall::priceTrigger());
        QCOMPARE(BizerbaBall::peso, QStringLiteral("0.000"));
        QCOMPARE(platform::waitFor(BizerbaPrefs::hardwareId()), QString());
    }
    {
        // An integer reply is not taken as a hardware id either.
        FixedHost host(messenger.hostEnd(), 7);
        QCOMPARE(platform::waitFor(BizerbaPrefs::hardwareId()), QString());
    }
}

void TestBizerbaScale::loadForcesTheScaleOn()
{
    HostFixture host;
    // WriteBizerbaMode stores the flag that load reads back; with it on, load also turns
    // BallPrefs::ballOn on.
    QVERIFY(WriteBizerbaMode(true));
    platform::waitFor(BizerbaPrefs::load());
    QVERIFY(isBizerba);
    QVERIFY(BallPrefs::ballOn);

    QVERIFY(WriteBizerbaMode(false));
    // ballOn is reset by hand, so the check below shows that load with the mode off does not turn
    // it back on.
    BallPrefs::ballOn = false;
    platform::waitFor(BizerbaPrefs::load());
    QVERIFY(!isBizerba);
    QVERIFY(!BallPrefs::ballOn);
}

void TestBizerbaScale::saveOrderAndWindow()
{
    HostFixture host;
    SimFixture sim;
    host.window.show();
    Recorder recorder(host.messenger.hostEnd());

    platform::waitFor(BizerbaPrefs::save(true));
    // The mode is stored on the host first, then the scales are let go, then the window is
    // switched.
    QCOMPARE(recorder.methods, (QStringList{"setBizerbaMode", "disconnect", "applyWindowMode"}));
    // isBizerba is set before the scales are let go.
    QCOMPARE(recorder.bizerbaAtCall, (QList<bool>{false, true, true}));
    QVERIFY(isBizerba);
    QVERIFY(ReadBizerbaMode());
    QVERIFY(host.window.windowFlags().testFlag(Qt::FramelessWindowHint));
    // save(true) leaves the window frameless at the origin, 1920 by 1079.
    QCOMPARE(host.window.geometry(), QRect(0, 0, 1920, 1079));

    platform::waitFor(BizerbaPrefs::save(false));
    QVERIFY(!isBizerba);
    QVERIFY(!ReadBizerbaMode());
    QVERIFY(!host.window.windowFlags().testFlag(Qt::FramelessWindowHint));
}

void TestBizerbaScale::failingSaveKeepsTheMode()
{
    HostFixture host;
    Recorder recorder(host.messenger.hostEnd());
    // The settings cannot be written: their folder is a file.
    QFile blocker(host.folder.path("blocked"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("QUILLO_APP_SUPPORT_DIR", host.folder.path("blocked/inner").toUtf8());

    // The settings write fails after setBizerbaMode and reaches the caller as ChannelError;
    // isBizerba stays false and no later call is sent.
    QCOMPARE(failureOf(BizerbaPrefs::save(true)), QStringLiteral("ChannelError"));
    QVERIFY(!isBizerba);
    QCOMPARE(recorder.methods, QStringList{"setBizerbaMode"});
}

QTEST_MAIN(TestBizerbaScale)
#include "tst_bizerba_scale.moc"
