// Live weighing in the add-product screen: the serial scale is scale-sim on a real pty pair, the
// store is the simulator, time is the manual application clock moved in 20 ms steps. What the
// weight does in the quantity field, when Confirm may post it, what goes to the scale and when,
// and the weights that must never be posted (stale, foreign, typed, under another tare).

#include "prods_test_support.h"
#include "isolated_store.h"
#include "../support/scale_reading_support.h"

#include "ball/ball_prefs.h"
#include "ball/bizerba_ball.h"
#include "ball/bizerba_scale_log.h"
#include "ball/blue_ball.h"
#include "ball/peso_ao_vivo.h"
#include "ball/scale_frames.h"
#include "ball/serial_ball.h"
#include "core/repositories/tara_repository.h"
#include "platform/app_context.h"
#include "platform/console.h"
#include "platform/ui/message_bar_host.h"
#include "fake_bluetooth.h"
#include "scalesim.h"

#include "Widgets/keyboard.h"

#include <QLineEdit>
#include <QPushButton>

using namespace prods_test;
using nlohmann::ordered_json;

class TestWeighing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void settlesAndConfirmFollowsTheStableWeight();
    void unstableAndGarbageNeverEnableConfirm();
    void tareAndPriceTexts_data();
    void tareAndPriceTexts();
    void pacing_data();
    void pacing();
    void tareReachesTheScaleBeforeAnyWeightCounts();
    void negativeTareDrivesNothing();
    void stoppedAndStaleWeightsTurnConfirmOff_data();
    void stoppedAndStaleWeightsTurnConfirmOff();
    void typedQuantityIsNotAWeight();
    void screenBelowPausesAndWeighsAgain();
    void liveWeightPanelTakesTheScale();
    void onlyTheScaleInUseFeedsIt();
    void manualReading();
    void confirmPostsTheWeightAndClosingClearsTheScale();
    void labelWithoutHostIsLoggedAndShown();
    void noWeighing_data();
    void noWeighing();
    void screenshots();

private:
    AddProd_Screen *open(ShellWindow &ui, const QString &code);
    bool connectScale();
    // One step of the application clock, letting the pty's bytes through.
    void step(int ms = 20)
    {
        QTest::qWait(1);
        QCoreApplication::processEvents();
        platform::Clock::instance().monotonicMillis();
        m_ui->clock.advance(ms);
    }
    void run(int ms)
    {
        for (int t = 0; t < ms; t += 20)
            step();
    }
    template<typename F>
    bool until(F ready, int ms = 6000)
    {
        for (int t = 0; t < ms; t += 20) {
            if (ready())
                return true;
            step();
        }
        // The simulator answers in real time: on a busy machine it gets a few real seconds more
        // once the clock's budget is spent.
        return QTest::qWaitFor(ready, 5000);
    }
    // The tare is on the scale and a request went out after it: frames count from now on.
    bool ready(qint64 tareGrams)
    {
        if (!until([&] { return SerialBall::taraGramas == tareGrams; }))
            return false;
        const int requests = m_scale->requests();
        return until([&] { return m_scale->requests() > requests; });
    }
    // The scale sends `kg` by itself; true once the screen took it into its stabiliser.
    bool feed(AddProd_Screen *screen, const QByteArray &kg)
    {
        m_scale->sendFrame(kg);
        const double value = kg.toDouble();
        return until([&] {
            const auto &window = screen->pesagem().filtroPeso().janela();
            return !window.empty() && window.back() == value && SerialBall::peso.isEmpty();
        });
    }
    // The scale sends `kg`, one gram more, and `kg` again; true once the screen took each.
    bool feedSteady(AddProd_Screen *screen, const QByteArray &kg = "0.250")
    {
        const QByteArray more = QByteArray::number(kg.toDouble() + 0.001, 'f', 3);
        for (const QByteArray &reading : {kg, more, kg}) {
            if (!feed(screen, reading))
                return false;
        }
        return true;
    }
    QStringList inserts() { return bodiesOf(m_sim, QStringLiteral("func_InserirComanda")); }

    QTemporaryDir m_support;
    StoreSimFixture m_sim{seedArguments()};
    std::unique_ptr<ShellWindow> m_ui;
    std::unique_ptr<ScaleSim> m_scale;
    // What reached the scale, with the application time it arrived at.
    QList<QPair<qint64, QString>> m_heard;
};

void TestWeighing::initTestCase()
{
    testsupport::isolatePreferences(m_support);
    // The pictures of the screen, for the screenshots.
    platform::AppContext::setFallbackAssetsPath(QStringLiteral(QUILLO_SOURCE_ASSETS_DIR));
    QVERIFY(m_sim.start());
}

void TestWeighing::init()
{
    QVERIFY(resetStore(m_sim));
    TaraRepository taras;
    platform::waitFor(taras.retornaTaras());
    QCOMPARE(TaraRepository::getTaraPorProduto(QStringLiteral("31")), QStringLiteral("0,040"));
    openComanda(12, 4, QStringLiteral("5001"), 1);
    BallPrefs::ballOn = true;
    scaletest::readingDefaults();
    ballBlue = false;
    BizerbaBall::connected = false;
    OrderState::current().presetLabelQuantity(QString());
    m_ui = std::make_unique<ShellWindow>();
    m_scale = std::make_unique<ScaleSim>();
    QString why;
    if (!m_scale->open(&why))
        QSKIP(qPrintable(QStringLiteral("no pseudo-terminals here: ") + why));
    m_scale->setScheduler([](int ms, std::function<void()> action) { platform::Clock::instance().startTimer(ms, false, std::move(action)); });
    m_heard.clear();
    connect(m_scale.get(), &ScaleSim::logged, this, [this](const QString &line) {
        if (line.startsWith(QLatin1Char('<')))
            m_heard << qMakePair(m_ui->clock.monotonicMillis(), line);
    });
}

void TestWeighing::cleanup()
{
    platform::waitFor(SerialBall::disconnect());
    platform::waitFor(SerialBall::disconnect());
    run(600); // the old loop sees its end; delayed writes go nowhere
    m_ui.reset();
    m_scale.reset();
    BallPrefs::ballOn = false;
    ballBlue = false;
    SerialBall::peso.clear();
}

bool TestWeighing::connectScale()
{
    m_scale->setMute(true);
    const bool ok = platform::waitFor(SerialBall::connectTo(m_scale->ptyPath()));
    // The answer to the connect's own request is not part of any weighing.
    run(600);
    SerialBall::peso.clear();
    return ok;
}

AddProd_Screen *TestWeighing::open(ShellWindow &ui, const QString &code)
{
    ui.clock.advance(1000); // clear of the double-tap guard
    OrderState::current().selectProduct(product(code));
    auto *screen = new AddProd_Screen;
    Navigation::slidePush(ui.base, screen);
    ui.settle();
    return screen;
}

void TestWeighing::settlesAndConfirmFollowsTheStableWeight()
{
    QVERIFY(connectScale());
    AddProd_Screen *screen = open(*m_ui, QStringLiteral("30"));
    QVERIFY(screen->pesando());
    QVERIFY(AddProd_ScreenState::lendoBalanca);
    QVERIFY(!screen->confirmButton()->isEnabled());
    QCOMPARE(screen->quantityField()->text(), QStringLiteral("1"));
    QVERIFY(ready(0));

    struct Reading
    {
        QByteArray kg;
        QString shown;
        bool confirm;
    };
    const QList<Reading> readings{
        {"0.250", "0.250", false}, {"0.251", "0.251", false}, {"0.250", "0.250", true}, // stable 0.250
        {"0.260", "0.250", true},                                                   // within the hysteresis
        {"0.300", "0.300", false},                                                  // 50 g away: dropped
        {"0.301", "0.301", false}, {"0.300", "0.300", true},                        // stable again
        {"0.000", "0.000", false}, {"0.001", "0.001", false}, {"0.000", "0.000", false}, // stable 0 kg
    };
    for (const Reading &r : readings) {
        QVERIFY2(feed(screen, r.kg), r.kg.constData());
        QTRY_COMPARE(screen->quantityField()->text(), r.shown);
        QCOMPARE(AddProd_ScreenState::addController().text(), r.shown);
        QCOMPARE(screen->confirmButton()->isEnabled(), r.confirm);
    }
    QVERIFY(screen->pesagem().filtroPeso().estavel);
    QCOMPARE(*screen->pesagem().filtroPeso().estavel, 0.0);
}

void TestWeighing::unstableAndGarbageNeverEnableConfirm()
{
    QVERIFY(connectScale());
    AddProd_Screen *screen = open(*m_ui, QStringLiteral("30"));
    QVERIFY(ready(0));
    for (const QByteArray kg : {"0.250", "0.270", "0.250", "0.270", "0.250"}) {
        QVERIFY(feed(screen, kg));
        QVERIFY(!screen->confirmButton()->isEnabled());
    }
    QCOMPARE(screen->quantityField()->text(), QStringLiteral("0.250"));
    QVERIFY(feed(screen, "0.251"));
    QVERIFY(feed(screen, "0.250"));
    QTRY_VERIFY(screen->confirmButton()->isEnabled());

    // Garbage from the scale changes nothing: no weight, no crash, Confirm as it was.
    platform::ConsoleCapture console;
    const QList<QByteArray> garbage{"", QByteArray(1, '\x02'), QByteArray(1, '\x03'), "\r\n", "?", "\x02\x03", "\x02" "ERR\x03",
                                    "\x02" "1.2.3\x03", "\x02nan\x03", "\x02" "1e3\x03", "\x02-\x03", "\x02\xff" "12\x03",
                                    QByteArray("\x02" "12\0" "3\x03", 6), "\x02" + QByteArray(40, '9') + "\x03",
                                    QByteArray(2048, '7'), "!"};
    for (const QByteArray &bytes : garbage)
        m_scale->sendRaw(bytes);
    run(1000);
    QVERIFY(console.contains(QStringLiteral("[BALANÇA] Frame ignorado: \"ERR\"")));
    QCOMPARE(screen->quantityField()->text(), QStringLiteral("0.250"));
    QVERIFY(screen->confirmButton()->isEnabled());
    // A frame begins at its last STX.
    m_scale->sendRaw("\x02\x02" "0.252\x03");
    QVERIFY(until([&] { return screen->pesagem().filtroPeso().janela().back() == 0.252; }));
    QVERIFY(screen->confirmButton()->isEnabled());
}

void TestWeighing::tareAndPriceTexts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("tare");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<QString>("price");
    QTest::newRow("no tare") << "30" << "0.000" << false << "4.99";
    QTest::newRow("tare with a comma, kept") << "31" << "0,040" << false << "43.63";
    QTest::newRow("tare 0") << "32" << "0.000" << false << "15.90";
    QTest::newRow("negative tare") << "33" << "-0.010" << true << "29.90";
}

void TestWeighing::tareAndPriceTexts()
{
    QFETCH(QString, code);
    QFETCH(QString, tare);
    QFETCH(bool, negative);
    QFETCH(QString, price);
    AddProd_Screen *screen = open(*m_ui, code);
    QVERIFY(screen->pesando());
    QCOMPARE(screen->pesagem().taraTexto(), tare);
    QCOMPARE(screen->pesagem().taraNegativa(), negative);
    QCOMPARE(screen->pesagem().precoTexto(), price);
    QCOMPARE(screen->pesagem().periodoMs(), 500);
    QVERIFY(screen->pesagem().timerAtivo());
    QVERIFY(!screen->confirmButton()->isEnabled());
}

void TestWeighing::pacing_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<QList<int>>("requests"); // ms after opening, in the first 2.5 s
    QTest::addColumn<QList<int>>("tares");    // ms after opening at which the tare arrived
    QTest::newRow("500 ms") << 500 << QList<int>{0, 500, 1000, 1500, 2000, 2500} << QList<int>{1000, 2000};
    QTest::newRow("300 ms") << 300 << QList<int>{0, 300, 600, 900, 1200, 1500, 1800, 2100, 2400} << QList<int>{1000, 2200};
    QTest::newRow("100 ms clamps to 300") << 100 << QList<int>{0, 300, 600, 900, 1200, 1500, 1800, 2100, 2400} << QList<int>{1000, 2200};
}

void TestWeighing::pacing()
{
    QFETCH(int, period);
    QFETCH(QList<int>, requests);
    QFETCH(QList<int>, tares);
    BallLeituraPrefs::intervaloMs = period;
    QVERIFY(connectScale());
    m_ui->clock.advance(1000);
    m_heard.clear();
    const qint64 start = m_ui->clock.monotonicMillis() + 1000; // open() moves 1 s first
    AddProd_Screen *screen = open(*m_ui, QStringLiteral("31"));
    QVERIFY(screen->pesando());
    run(2700);
    QList<int> heardRequests, heardTares, heardPrices;
    for (const auto &[at, line] : std::as_const(m_heard)) {
        const int ms = int(at - start);
        if (ms > 2600) // the next ones are due at 2700 ms and later
            continue;
        if (line == QLatin1String("< enq"))
            heardRequests << ms;
        else if (line.startsWith(QLatin1String("< tare ")))
            heardTares << ms;
        else if (line.startsWith(QLatin1String("< price ")))
            heardPrices << ms;
    }
    // A write reaches the pty when the event loop next runs: within a few steps (ticks are 300 ms
    // apart or more, so this still tells every rule apart).
    auto near = [](const QList<int> &heard, const QList<int> &expected) {
        if (heard.size() != expected.size())
            return false;
        for (int i = 0; i < heard.size(); ++i)
            if (heard[i] < expected[i] || heard[i] > expected[i] + 100)
                return false;
        return true;
    };
    auto show = [](const QList<int> &list) {
        QStringList out;
        for (int v : list)
            out << QString::number(v);
        return out.join(QLatin1Char(' '));
    };
    QVERIFY2(near(heardRequests, requests), qPrintable(show(heardRequests)));
    QVERIFY2(near(heardTares, tares), qPrintable(show(heardTares)));
    QVERIFY2(near(heardPrices, tares), qPrintable(show(heardPrices))); // right after the tare
    QCOMPARE(m_scale->lastTareGrams(), std::optional<qint64>(40)); // "0,040" read as 0.040
    QCOMPARE(m_scale->lastPrice(), QByteArray("004363"));
}

void TestWeighing::tareReachesTheScaleBeforeAnyWeightCounts()
{
    QVERIFY(connectScale());
    AddProd_Screen *screen = open(*m_ui, QStringLiteral("31"));
    // Weighed under the previous tare (none): taken from the mailbox and dropped.
    m_scale->sendFrame("0.540");
    run(800);
    QVERIFY(SerialBall::taraGramas != 40);
    QVERIFY(SerialBall::peso.isEmpty());
    QVERIFY(screen->pesagem().filtroPeso().janela().empty());
    QCOMPARE(screen->quantityField()->text(), QStringLiteral("1"));
    QVERIFY(ready(40));
    QVERIFY(feedSteady(screen, "0.500"));
    QTRY_VERIFY(screen->confirmButton()->isEnabled());

    // Someone else writes another tare to the scale: the stable weight is void at once.
    SerialBall::sendTara(QStringLiteral("0.100"));
    QVERIFY(until([] { return SerialBall::taraGramas == 100; }));
    QTRY_VERIFY(!screen->confirmButton()->isEnabled());
    QCOMPARE(screen->quantityField()->text(), QStringLiteral("0.500"));
    // Until this product's tare is back, weights do not count.
    m_scale->sendFrame("0.700");
    run(600);
    QVERIFY(!screen->confirmButton()->isEnabled());
    QVERIFY(ready(40));
    QVERIFY(feedSteady(screen, "0.400"));
    QTRY_VERIFY(screen->confirmButton()->isEnabled());
    QCOMPARE(screen->quantityField()->text(), QStringLiteral("0.400"));
}

void TestWeighing::negativeTareDrivesNothing()
{
    QVERIFY(connectScale());
    platform::ConsoleCapture console;
    const int before = m_scale->requests();
    AddProd_Screen *screen = open(*m_ui, QStringLiteral("33"));
    QVERIFY(screen->pesando());
    QVERIFY(screen->pesagem().taraNegativa());
    const QString line = QStringLiteral("[BALANÇA] Tara negativa bloqueada: -0.010");
    QCOMPARE(console.lines().count(line), 1);
    run(2100); // full sends at 1.0 and 2.0 s
    QCOMPARE(console.lines().count(line), 3);
    // A manual reading keeps the block: it only says so.
    screen->ballButton()->click();
    QCOMPARE(console.lines().count(line), 4);
    run(3000);
    QCOMPARE(m_scale->requests(), before);
    QVERIFY(!m_scale->lastTareGrams());
    QVERIFY(m_scale->lastPrice().isEmpty());
    m_scale->sendFrame("0.300");
    run(600);
    QVERIFY(!screen->confirmButton()->isEnabled());
    prods_test::saveShot(m_ui->window.get(), QStringLiteral("weighing-negative-tare"));
    // Closing still clears the scale: no negative tare is ever written.
    screen->cancelButton()->click();
    run(1200);
    QCOMPARE(m_scale->lastTareGrams(), std::optional<qint64>(0));
}

void TestWeighing::stoppedAndStaleWeightsTurnConfirmOff_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("scale unplugged") << "vanish";
    QTest::newRow("driver disconnected") << "disconnect";
    QTest::newRow("another port") << "reconnect";
    QTest::newRow("silent scale") << "silence";
    QTest::newRow("weighing switched off elsewhere") << "lendo";
}

void TestWeighing::stoppedAndStaleWeightsTurnConfirmOff()
{
    QFETCH(QString, how);
    QVERIFY(connectScale());
    AddProd_Screen *screen = open(*m_ui, QStringLiteral("30"));
    QVERIFY(ready(0));
    QVERIFY(feedSteady(screen, "0.350"));
    QTRY_VERIFY(screen->confirmButton()->isEnabled());
    platform::ConsoleCapture console;
    std::unique_ptr<ScaleSim> other;
    if (how == QLatin1String("vanish")) {
        m_scale->vanish();
    } else if (how == QLatin1String("disconnect")) {
        platform::waitFor(SerialBall::disconnect());
    } else if (how == QLatin1String("reconnect")) {
        other = std::make_unique<ScaleSim>();
        QVERIFY(other->open());
        other->setMute(true);
        QVERIFY(platform::waitFor(SerialBall::connectTo(other->ptyPath())));
    } else if (how == QLatin1String("silence")) {
        run(2000);
        QVERIFY(screen->confirmButton()->isEnabled()); // not yet 3 s
    } else {
        AddProd_ScreenState::lendoBalanca = false;
    }
    QVERIFY(until([&] { return !screen->confirmButton()->isEnabled(); }, how == QLatin1String("silence") ? 1600 : 1500));
    // The weight shown stays; it can no longer be posted.
    QCOMPARE(screen->quantityField()->text(), QStringLiteral("0.350"));
    screen->confirmButton()->click();
    m_ui->settle();
    QVERIFY(screen->liberado());
    if (how == QLatin1String("vanish")) {
        QVERIFY(until([&] { return console.contains(QStringLiteral("Windows reading loop finished.")); }));
        QVERIFY(!SerialBall::portName);
        QVERIFY(SerialBall::peso.isEmpty());
    }
    run(500);
    QCOMPARE(inserts().size(), 0);
}

void TestWeighing::typedQuantityIsNotAWeight()
{
    QVERIFY(connectScale());
    AddProd_Screen *screen = open(*m_ui, QStringLiteral("30"));
    QVERIFY(ready(0));
    QVERIFY(feedSteady(screen));
    QTRY_VERIFY(screen->confirmButton()->isEnabled());
    screen->keyboard()->tap(QStringLiteral("5"));
    QCOMPARE(AddProd_ScreenState::addController().text(), QStringLiteral("5"));
    QTRY_VERIFY(!screen->confirmButton()->isEnabled());
    // Even a press that reaches the slot does not post the typed 5 kg.
    platform::waitFor(screen->_confirmar());
    run(500);
    QCOMPARE(inserts().size(), 0);
    // The next reading puts the stable weight back and Confirm with it.
    QVERIFY(feed(screen, "0.251"));
    QTRY_COMPARE(screen->quantityField()->text(), QStringLiteral("0.251"));
    QVERIFY(screen->confirmButton()->isEnabled());
}

void TestWeighing::screenBelowPausesAndWeighsAgain()
{
    QVERIFY(connectScale());
    AddProd_Screen *a = open(*m_ui, QStringLiteral("30"));
    QVERIFY(ready(0));
    QVERIFY(feedSteady(a, "0.350"));
    QTRY_VERIFY(a->confirmButton()->isEnabled());
    // A scan opens another add-product screen above: it has the scale; the one below asks nothing.
    m_ui->clock.advance(1000);
    OrderState::current().selectProduct(product(QStringLiteral("7")));
    auto *b = new AddProd_Screen;
    Navigation::slidePush(a, b);
    m_ui->settle();
    QPointer<AddProd_Screen> guardB = b;
    run(600);
    const int paused = m_scale->requests();
    run(1500);
    QCOMPARE(m_scale->requests(), paused);
    // Its closing switched the weighing off; the screen below weighs again from scratch.
    b->cancelButton()->click();
    QVERIFY(until([&] { return !guardB; }));
    QVERIFY(AddProd_ScreenState::lendoBalanca);
    QVERIFY(!a->confirmButton()->isEnabled());
    QCOMPARE(a->quantityField()->text(), QStringLiteral("0.350"));
    QVERIFY(until([&] { return m_scale->requests() > paused + 1; }));
    QVERIFY(feedSteady(a, "0.420"));
    QTRY_VERIFY(a->confirmButton()->isEnabled());
    QCOMPARE(a->quantityField()->text(), QStringLiteral("0.420"));
}

void TestWeighing::liveWeightPanelTakesTheScale()
{
    QVERIFY(connectScale());
    AddProd_Screen *screen = open(*m_ui, QStringLiteral("30"));
    QVERIFY(ready(0));
    QVERIFY(feedSteady(screen, "0.350"));
    QTRY_VERIFY(screen->confirmButton()->isEnabled());
    // The scale settings open over the screen: their panel alone reads the scale.
    auto panel = std::make_unique<PesoBalancaAoVivo>([] { return true; });
    run(1200);
    const std::deque<double> before = screen->pesagem().filtroPeso().janela();
    for (int i = 0; i < 3; ++i) {
        m_scale->sendFrame("0.800");
        run(500);
    }
    QCOMPARE(screen->pesagem().filtroPeso().janela(), before);
    QCOMPARE(screen->quantityField()->text(), QStringLiteral("0.350"));
    // Back on the screen, the old weight no longer counts: it settles again.
    panel.reset();
    run(600);
    QVERIFY(!screen->confirmButton()->isEnabled());
    QVERIFY(feedSteady(screen, "0.420"));
    QTRY_VERIFY(screen->confirmButton()->isEnabled());
    QCOMPARE(screen->quantityField()->text(), QStringLiteral("0.420"));
}

void TestWeighing::onlyTheScaleInUseFeedsIt()
{
    // A Bluetooth scale is configured; the serial port stays open, as the scale settings may
    // leave it, and its weights must not feed this weighing.
    ballBlue = true;
    FakeBluetooth bluetooth;
    QVERIFY(connectScale());
    platform::waitFor(BlueBall::connect(QStringLiteral("00:11:22:33:44:55"), nullptr));
    QVERIFY(BlueBall::conectado());
    AddProd_Screen *screen = open(*m_ui, QStringLiteral("30"));
    const int before = m_scale->requests();
    for (int i = 0; i < 3; ++i) {
        m_scale->sendFrame("0.250");
        run(500);
    }
    QVERIFY(screen->pesagem().filtroPeso().janela().empty());
    QVERIFY(!screen->confirmButton()->isEnabled());
    QCOMPARE(m_scale->requests(), before); // nothing asked of the serial scale either
    QCOMPARE(SerialBall::peso, QStringLiteral("0.250"));
    // The Bluetooth scale got the tare and is asked at every tick; its weights count.
    QVERIFY(until([] { return BlueBall::taraGramas == 0; }));
    run(600);
    QVERIFY(bluetooth.last->writes.contains(scale_frames::bluePedido()));
    for (const char *grams : {"420", "421", "420"}) {
        bluetooth.last->deliver(QByteArray("\x02") + grams + "\x03");
        QVERIFY(until([] { return BlueBall::peso.isEmpty(); }));
    }
    QTRY_VERIFY(screen->confirmButton()->isEnabled());
    QCOMPARE(screen->quantityField()->text(), QStringLiteral("0.420"));
    // The scale ends the link: the weight can no longer be posted.
    bluetooth.last->closeRemote();
    QVERIFY(until([&] { return !screen->confirmButton()->isEnabled(); }, 1000));
    QCOMPARE(screen->quantityField()->text(), QStringLiteral("0.420"));
}

void TestWeighing::manualReading()
{
    QVERIFY(connectScale());
    // Opened from a scanned scale label: the label's quantity, Confirm on, no polling.
    OrderState::current().presetLabelQuantity(QStringLiteral("0.456"));
    AddProd_Screen *screen = open(*m_ui, QStringLiteral("30"));
    QVERIFY(!screen->pesando());
    QCOMPARE(screen->quantityField()->text(), QStringLiteral("0.456"));
    QVERIFY(screen->confirmButton()->isEnabled());
    const int before = m_scale->requests();
    run(2000);
    QCOMPARE(m_scale->requests(), before);
    // A tap asks for a weight by hand (price only, no tare) and takes it a second later.
    m_scale->setMute(false);
    m_scale->setWeight(0.612);
    screen->ballButton()->click();
    QVERIFY(!screen->confirmButton()->isEnabled());
    QVERIFY(until([&] { return m_scale->requests() == before + 1; }));
    run(1100);
    QCOMPARE(screen->quantityField()->text(), QStringLiteral("0.612"));
    QCOMPARE(m_scale->lastPrice(), QByteArray("000499"));
    QVERIFY(!m_scale->lastTareGrams());
    // No weight at all: the quantity is selected for typing over.
    m_scale->setMute(true);
    screen->ballButton()->click();
    run(1100);
    QCOMPARE(screen->quantityField()->selectedText(), QStringLiteral("0.612"));
    // Closing clears the scale even though this screen never polled it.
    screen->cancelButton()->click();
    run(1200);
    QCOMPARE(m_scale->lastTareGrams(), std::optional<qint64>(0));
    QCOMPARE(m_scale->lastPrice(), QByteArray("000000"));
}

void TestWeighing::confirmPostsTheWeightAndClosingClearsTheScale()
{
    QVERIFY(connectScale());
    AddProd_Screen *screen = open(*m_ui, QStringLiteral("31"));
    QPointer<AddProd_Screen> guard = screen;
    QVERIFY(ready(40));
    QVERIFY(feedSteady(screen));
    QTRY_VERIFY(screen->confirmButton()->isEnabled());
    screen->confirmButton()->click();
    QVERIFY(until([&] { return !guard; }));
    QCOMPARE(inserts().size(), 1);
    const ordered_json body = ordered_json::parse(inserts().front().toStdString());
    QCOMPARE(body[1][0]["VLR_QTDE"].get<std::string>(), std::string("0.250"));
    QCOMPARE(body[1][0]["VLR_TOTAL"].get<std::string>(), std::string("10.9075"));
    QVERIFY(!AddProd_ScreenState::lendoBalanca);
    QCOMPARE(AddProd_ScreenState::addController().text(), QStringLiteral("1"));
    // Tare and price back to zero on the scale, a second after the close; no more requests.
    QVERIFY(until([&] { return m_scale->lastTareGrams() == 0; }, 1500));
    QCOMPARE(m_scale->lastPrice(), QByteArray("000000"));
    const int after = m_scale->requests();
    run(2000);
    QCOMPARE(m_scale->requests(), after);
}

void TestWeighing::labelWithoutHostIsLoggedAndShown()
{
    // Bizerba mode whose Bizerba scale is not connected weighs on the serial scale; the label
    // still goes to the host, which is not there.
    isBizerba = true;
    QVERIFY(connectScale());
    AddProd_Screen *screen = open(*m_ui, QStringLiteral("30"));
    QPointer<AddProd_Screen> guard = screen;
    QVERIFY(ready(0));
    QVERIFY(feedSteady(screen));
    QTRY_VERIFY(screen->confirmButton()->isEnabled());
    screen->confirmButton()->click();
    QVERIFY(until([&] { return !guard; }));
    QCOMPARE(inserts().size(), 1);
    platform::ui::MessageBarHost *bar = nullptr;
    QVERIFY(until([&] {
        bar = m_ui->window->findChild<platform::ui::MessageBarHost *>();
        return bar && !bar->currentText().isEmpty();
    }));
    QCOMPARE(bar->currentText(), QStringLiteral("Falha ao imprimir a etiqueta: canal \"bizerba\" indisponível: printLabel"));
    QVERIFY(BizerbaScaleLog::read().contains(QStringLiteral("] printLabel\n")));
    isBizerba = false;
}

void TestWeighing::noWeighing_data()
{
    QTest::addColumn<bool>("ballOn");
    QTest::addColumn<QString>("code");
    QTest::newRow("no scale in use, KG product") << false << "30";
    QTest::newRow("scale in use, UN product") << true << "7";
}

void TestWeighing::noWeighing()
{
    QFETCH(bool, ballOn);
    QFETCH(QString, code);
    BallPrefs::ballOn = ballOn;
    QVERIFY(connectScale());
    const int before = m_scale->requests();
    AddProd_Screen *screen = open(*m_ui, code);
    QVERIFY(!screen->pesando());
    QVERIFY(screen->confirmButton()->isEnabled());
    if (screen->ballButton())
        screen->ballButton()->click(); // does nothing without a scale in use
    run(2000);
    screen->cancelButton()->click();
    run(1500);
    QCOMPARE(m_scale->requests(), before);
    QVERIFY(!m_scale->lastTareGrams());
    QVERIFY(m_scale->lastPrice().isEmpty());
}

void TestWeighing::screenshots()
{
    QVERIFY(connectScale());
    AddProd_Screen *screen = open(*m_ui, QStringLiteral("31"));
    QVERIFY(ready(40));
    QVERIFY(feed(screen, "0.480"));
    QVERIFY(feed(screen, "0.530"));
    m_ui->settle();
    QVERIFY(!screen->confirmButton()->isEnabled());
    saveShot(m_ui->window.get(), QStringLiteral("weighing-settling"));
    QVERIFY(feed(screen, "0.531"));
    QVERIFY(feed(screen, "0.530"));
    QTRY_VERIFY(screen->confirmButton()->isEnabled());
    m_ui->settle();
    saveShot(m_ui->window.get(), QStringLiteral("weighing-stable"));
}

QTEST_MAIN(TestWeighing)
#include "tst_weighing.moc"
