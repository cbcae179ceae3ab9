// The three scales behind one interface: the serial scale over scale-sim on a pty pair, the
// Bluetooth scale over the fake link, the Bizerba scale over a fake of the host's "bizerba"
// channel. The stream scales' price and tare steps are one implementation and must be heard the
// same; the weight feed hands each weight once, to the add-product weighing or to the live panel
// of the scale settings opened over it, never to both and never twice.

#include "../support/scale_reading_support.h"
#include "ball/ball_prefs.h"
#include "ball/pesagem_produto.h"
#include "ball/peso_ao_vivo.h"
#include "ball/scales.h"
#include "BaseConfigs/host_config.h"
#include "fake_bluetooth.h"
#include "platform/app_context.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/manual_clock.h"
#include "platform/text_controller.h"
#include "scalesim.h"

#include <engine/inprocessmessenger.h>
#include <engine/methodchannel.h>

#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// What a stream scale heard, in the simulator's words: "< enq", "< tare 000040", "< price ...".
QString heardOf(const QByteArray &frame)
{
    if (frame == scale_frames::bluePedido())
        return QStringLiteral("< enq");
    const QString digits = QString::fromLatin1(frame.mid(1, frame.size() - 2));
    if (frame.startsWith(scale_frames::SOH))
        return QStringLiteral("< tare ") + digits;
    return QStringLiteral("< price ") + digits;
}

// The host's side of the "bizerba" channel, as far as the scale goes: connects, answers weights
// with `grams`, records every call.
struct FakeBizerbaHost
{
    engine::InProcessMessenger messenger;
    platform::AppContext context{messenger.appEnd(), QString()};
    engine::MethodChannel channel{messenger.hostEnd(), platform::AppContext::bizerbaChannel};
    QStringList calls;
    qint64 grams = 0;

    FakeBizerbaHost()
    {
        channel.setMethodCallHandler([this](const engine::MethodCall &call, engine::MethodReply reply) {
            calls << call.method;
            if (call.method == QLatin1String("scaleReadWeight"))
                reply.success(engine::Value(grams));
            else
                reply.success(engine::Value());
        });
        context.makeMainEngine();
    }
};

} // namespace

class TstScale : public QObject
{
    Q_OBJECT

    platform::ManualClock m_clock;
    std::unique_ptr<ScaleSim> m_sim;
    std::unique_ptr<FakeBluetooth> m_bluetooth;
    QString m_semPty;

    void passo(int ms = 20)
    {
        QTest::qWait(1);
        m_clock.advance(ms);
    }
    template<typename F>
    bool ate(F pronto, int ms = 6000)
    {
        for (int t = 0; t < ms; t += 20) {
            if (pronto())
                return true;
            passo();
        }
        return QTest::qWaitFor(pronto, 3000);
    }
    void avancar(int ms)
    {
        for (int t = 0; t < ms; t += 20)
            passo();
    }

    // The stream scale of `kind`, connected through the interface; the serial one on a mute
    // simulator, so that only what a test sends arrives.
    Scale *conectar(const QString &kind)
    {
        Scales &scales = Scales::of();
        if (kind == QLatin1String("serial")) {
            m_sim = std::make_unique<ScaleSim>();
            if (!m_sim->open(&m_semPty))
                return nullptr;
            m_sim->setMute(true);
            ballBlue = false;
            if (!platform::waitFor(scales.serial.connectScale(m_sim->ptyPath())))
                return nullptr;
            avancar(600);
            scales.serial.mailbox().clear();
            return &scales.serial;
        }
        m_bluetooth = std::make_unique<FakeBluetooth>();
        ballBlue = true;
        if (!platform::waitFor(scales.bluetooth.connectScale(QStringLiteral("00:11:22:33:44:55"))))
            return nullptr;
        return &scales.bluetooth;
    }
    // What the scale heard since it was connected, in order.
    QStringList ouvido() const
    {
        QStringList out;
        if (m_sim) {
            for (const QString &line : m_sim->log()) {
                if (line.startsWith(QLatin1Char('<')))
                    out << line;
            }
            out.removeFirst(); // the connect's own request
            return out;
        }
        for (const QByteArray &frame : m_bluetooth->last->writes)
            out << heardOf(frame);
        return out;
    }
    // The scale sends `kg` (three decimals) by itself.
    void enviarPeso(const QByteArray &kg)
    {
        if (m_sim) {
            m_sim->sendFrame(kg);
            return;
        }
        const qint64 grams = qRound64(kg.toDouble() * 1000);
        m_bluetooth->last->deliver("\x02" + QByteArray::number(grams) + "\x03");
    }
    // The stream scales, one row each.
    static void streamKinds()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("serial") << "serial";
        QTest::newRow("bluetooth") << "bluetooth";
    }

private slots:
    void initTestCase() { platform::Clock::setInstance(&m_clock); }
    void cleanupTestCase() { platform::Clock::setInstance(nullptr); }

    void init()
    {
        BallPrefs::ballOn = true;
        scaletest::readingDefaults();
        BizerbaBall::connected = false;
    }

    void cleanup()
    {
        Scales &scales = Scales::of();
        platform::waitFor(scales.serial.disconnectScale());
        platform::waitFor(scales.bluetooth.disconnectScale());
        avancar(1200); // delayed writes go nowhere; the old read loop ends
        m_sim.reset();
        m_bluetooth.reset();
        ballBlue = false;
        BallPrefs::ballOn = false;
    }

    void kinds()
    {
        Scales &scales = Scales::of();
        QCOMPARE(scales.serial.kind(), Scale::Kind::serial);
        QCOMPARE(scales.bluetooth.kind(), Scale::Kind::bluetooth);
        QCOMPARE(scales.bizerba.kind(), Scale::Kind::bizerba);
        // The mailboxes are the drivers' own.
        QCOMPARE(&scales.serial.mailbox(), &SerialBall::peso);
        QCOMPARE(&scales.bluetooth.mailbox(), &BlueBall::peso);
        QCOMPARE(&scales.bizerba.mailbox(), &BizerbaBall::peso);
        ballBlue = false;
        QCOMPARE(&scales.emUso(), &scales.serial);
        ballBlue = true;
        QCOMPARE(&scales.emUso(), &scales.bluetooth);
        BizerbaBall::connected = true;
        QCOMPARE(&scales.emUso(), &scales.bizerba);
        QCOMPARE(&scales.daLinha(), &scales.bluetooth); // the panel never reads the Bizerba scale
        BizerbaBall::connected = false;
    }

    void streamSteps_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("tare");
        QTest::newRow("serial") << "serial" << "005590" << "000040";
        QTest::newRow("bluetooth") << "bluetooth" << "5590" << "000040";
    }

    // Both stream scales: the request at once, tare then price a second later, a negative tare
    // never written, the same tare twice one change, a tare change voiding what came before.
    void streamSteps()
    {
        QFETCH(QString, kind);
        QFETCH(QString, price);
        QFETCH(QString, tare);
        Scale *scale = conectar(kind);
        if (!scale)
            QSKIP(qPrintable(QStringLiteral("no pseudo-terminals here: ") + m_semPty));
        QSignalSpy tares(scale, &Scale::tareChanged);
        QSignalSpy weights(scale, &Scale::weightRead);
        const int changes = scale->tareChanges();

        platform::waitFor(scale->setTare(QStringLiteral("0,040")));
        platform::waitFor(scale->setPrice(QStringLiteral("55.90")));
        platform::waitFor(scale->requestWeight());
        QVERIFY(ate([&] { return ouvido() == QStringList{QStringLiteral("< enq")}; }, 200));
        avancar(900);
        QCOMPARE(ouvido(), QStringList{QStringLiteral("< enq")});
        const QStringList tudo{QStringLiteral("< enq"), QStringLiteral("< tare ") + tare, QStringLiteral("< price ") + price};
        QVERIFY(ate([&] { return ouvido() == tudo; }, 400));
        QVERIFY(ate([&] { return tares.size() == 1; }, 200));
        QCOMPARE(tares.first().first().toLongLong(), 40);
        QCOMPARE(scale->tareGrams(), std::optional<qint64>(40));
        QCOMPARE(scale->tareChanges(), changes + 1);

        // Frames after the tare change answer older requests: dropped until the next request.
        enviarPeso("0.999");
        avancar(600);
        QVERIFY(scale->mailbox().isEmpty());
        QCOMPARE(weights.size(), 0);
        platform::waitFor(scale->requestWeight());
        enviarPeso("0.310");
        QVERIFY(ate([&] { return weights.size() == 1; }));
        QCOMPARE(weights.first().first().toString(), QStringLiteral("0.310"));
        QCOMPARE(scale->mailbox(), QStringLiteral("0.310"));

        // The same tare again is no change; a negative one is never written.
        platform::ConsoleCapture console;
        platform::waitFor(scale->setTare(QStringLiteral("0.040")));
        platform::waitFor(scale->setTare(QStringLiteral("-0.010")));
        avancar(1200);
        QCOMPARE(tares.size(), 1);
        QVERIFY(console.contains(QStringLiteral("[BALANÇA] Tara negativa bloqueada: -0.010")));
        QVERIFY2(ouvido().count(QStringLiteral("< tare ") + tare) == 2, qPrintable(ouvido().join(u',')));
        QVERIFY(!ouvido().join(u'|').contains(QLatin1Char('-')));

        // Leaving a weighing zeroes both.
        platform::waitFor(scale->clearPriceAndTare());
        avancar(1200);
        QVERIFY(ate([&] { return tares.size() == 2; }, 200));
        QCOMPARE(scale->tareGrams(), std::optional<qint64>(0));
        QVERIFY(ouvido().last().startsWith(QStringLiteral("< price ")));
    }

    void connectionSignals_data() { streamKinds(); }

    void connectionSignals()
    {
        QFETCH(QString, kind);
        Scales &scales = Scales::of();
        Scale &scale = kind == QLatin1String("serial") ? static_cast<Scale &>(scales.serial) : scales.bluetooth;
        QSignalSpy changes(&scale, &Scale::connectionChanged);
        if (!conectar(kind))
            QSKIP(qPrintable(QStringLiteral("no pseudo-terminals here: ") + m_semPty));
        QVERIFY(scale.isConnected());
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.last().first().toBool(), true);
        if (m_sim)
            m_sim->vanish(); // a pulled adapter: the read loop ends and lets go of the port
        else
            m_bluetooth->last->closeRemote();
        QVERIFY(ate([&] { return !scale.isConnected(); }));
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.last().first().toBool(), false);
        // Letting go of a scale already gone says nothing more.
        platform::waitFor(scale.disconnectScale());
        QCOMPARE(changes.size(), 2);
    }

    // The Bizerba scale through the same interface: each call reaches the host, the weight it
    // reads is heard once, a tare that differs is a change.
    void bizerbaKind()
    {
        FakeBizerbaHost host;
        BizerbaBall::comClassMissing = false;
        BizerbaBall::taraG = 0;
        BizerbaBall::price = 0;
        Scale &scale = Scales::of().bizerba;
        QSignalSpy connections(&scale, &Scale::connectionChanged);
        QSignalSpy weights(&scale, &Scale::weightRead);
        QSignalSpy tares(&scale, &Scale::tareChanged);
        QVERIFY(platform::waitFor(scale.connectScale(QString())));
        QVERIFY(scale.isConnected());
        QCOMPARE(connections.size(), 1);
        platform::waitFor(scale.setTare(QStringLiteral("0,040")));
        platform::waitFor(scale.setPrice(QStringLiteral("55,90")));
        host.grams = 1234;
        platform::waitFor(scale.requestWeight());
        QCOMPARE(host.calls, (QStringList{"scaleConnect", "scaleSendPriceTara", "scaleSendPriceTara", "scaleReadWeight"}));
        QCOMPARE(weights.size(), 1);
        QCOMPARE(weights.first().first().toString(), QStringLiteral("1.234"));
        QCOMPARE(scale.mailbox(), QStringLiteral("1.234"));
        QCOMPARE(tares.size(), 1);
        QCOMPARE(scale.tareGrams(), std::optional<qint64>(40));
        platform::waitFor(scale.setTare(QStringLiteral("0.040")));
        QCOMPARE(tares.size(), 1);
        platform::waitFor(scale.clearPriceAndTare());
        QCOMPARE(host.calls.last(), QStringLiteral("scaleZero"));
        QCOMPARE(tares.size(), 2);
        QVERIFY(scale.mailbox().isEmpty());
        platform::waitFor(scale.disconnectScale());
        QCOMPARE(host.calls.last(), QStringLiteral("disconnect"));
        QCOMPARE(connections.size(), 2);
        QVERIFY(!scale.isConnected());
    }

    // The feed by itself: the last to subscribe weighs; the one it covered hears once that the
    // scale is back.
    void feedTurns()
    {
        WeightFeed feed;
        int a = 0;
        int b = 0;
        QCOMPARE(feed.turn(&a), WeightFeed::Turn::other);
        feed.subscribe(&a);
        QCOMPARE(feed.turn(&a), WeightFeed::Turn::yours);
        feed.subscribe(&b);
        QCOMPARE(feed.turn(&a), WeightFeed::Turn::other);
        QCOMPARE(feed.turn(&b), WeightFeed::Turn::yours);
        feed.subscribe(&a); // already in: keeps its place
        QCOMPARE(feed.turn(&b), WeightFeed::Turn::yours);
        feed.unsubscribe(&b);
        QCOMPARE(feed.turn(&a), WeightFeed::Turn::back);
        QCOMPARE(feed.turn(&a), WeightFeed::Turn::yours);
        feed.subscribe(&b);
        feed.unsubscribe(&b);
        feed.acknowledge(&a);
        QCOMPARE(feed.turn(&a), WeightFeed::Turn::yours);
        QCOMPARE(feed.subscribers(), 1);
    }

    void eachWeightOnce_data() { streamKinds(); }

    // The add-product weighing and the live panel opened over it, both subscribed to the feed:
    // while the panel lives it alone takes the weights, each once; afterwards the weighing takes
    // them, each once, from a fresh stabiliser.
    void eachWeightOnce()
    {
        QFETCH(QString, kind);
        Scale *scale = conectar(kind);
        if (!scale)
            QSKIP(qPrintable(QStringLiteral("no pseudo-terminals here: ") + m_semPty));
        platform::TextController quantidade;
        PesagemProduto pesagem({QStringLiteral("30"), QStringLiteral("KG"), QStringLiteral("43.63")}, quantidade, [] { return true; });
        pesagem.iniciar();
        QVERIFY(ate([&] { return scale->tareGrams() == 0; }));
        QVERIFY(ate([&] { return ouvido().count(QStringLiteral("< enq")) >= 3; }));
        enviarPeso("0.350");
        QVERIFY(ate([&] { return pesagem.filtroPeso().janela().size() == 1; }));

        auto painel = std::make_unique<PesoBalancaAoVivo>([] { return true; });
        QCOMPARE(Scales::of().feed.subscribers(), 2);
        const int enqs = ouvido().count(QStringLiteral("< enq"));
        avancar(1100);
        // One request a tick, from the panel alone (two ticks of 500 ms).
        QVERIFY2(ouvido().count(QStringLiteral("< enq")) == enqs + 2, qPrintable(ouvido().join(u',')));
        QSignalSpy lidos(scale, &Scale::weightRead);
        int vistas = 0;
        for (const QByteArray kg : {"0.800", "0.801", "0.800"}) {
            enviarPeso(kg);
            ++vistas;
            QVERIFY(ate([&] { return lidos.size() == vistas && scale->mailbox().isEmpty(); }));
            QCOMPARE(int(painel->estabilizador().janela().size()), vistas);
            QCOMPARE(painel->ultimaLeitura(), std::optional<QString>(QString::fromLatin1(kg)));
        }
        avancar(1000); // ticks with nothing new add nothing
        QCOMPARE(int(painel->estabilizador().janela().size()), 3);
        QCOMPARE(painel->estabilizador().estavel, std::optional<double>(0.800));
        QCOMPARE(pesagem.filtroPeso().janela().size(), std::size_t(1));
        QCOMPARE(quantidade.text(), QStringLiteral("0.350"));

        painel.reset();
        QCOMPARE(Scales::of().feed.subscribers(), 1);
        QVERIFY(ate([&] { return !pesagem.confirmarAtivo() && pesagem.filtroPeso().janela().empty(); }, 1200));
        for (const QByteArray kg : {"0.420", "0.421", "0.420"}) {
            const std::size_t antes = pesagem.filtroPeso().janela().size();
            const qsizetype lidosAntes = lidos.size();
            enviarPeso(kg);
            QVERIFY(ate([&] { return lidos.size() == lidosAntes + 1; }));
            QVERIFY(ate([&] { return pesagem.filtroPeso().janela().size() == antes + 1; }));
            avancar(600);
            QCOMPARE(pesagem.filtroPeso().janela().size(), antes + 1);
        }
        QVERIFY(pesagem.confirmarAtivo());
        QCOMPARE(quantidade.text(), QStringLiteral("0.420"));
        pesagem.encerrar();
        QCOMPARE(Scales::of().feed.subscribers(), 0);
    }
};

QTEST_GUILESS_MAIN(TstScale)
#include "tst_scale.moc"
