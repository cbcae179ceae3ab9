// The serial scale driver against scale-sim on real pty pairs, on a manual application clock.

#include "ball/serial_ball.h"
#include "ball/serial_ports.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/manual_clock.h"
#include "scalesim.h"

#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <memory>
#include <sys/stat.h>

// Each test gets a fresh simulated scale from init and disconnects in cleanup. The driver keeps
// its state in SerialBall's static members, so every test must leave them disconnected and
// cleared.
class TstSerialBall : public QObject
{
    Q_OBJECT

    // The app context's kind of handle: it hears the driver's tare changes.
    SerialBall m_handle;

    // Installed as platform::Clock in initTestCase; the timers of the driver and of the simulator
    // fire only when passo advances it.
    platform::ManualClock m_clock;
    std::unique_ptr<ScaleSim> m_sim;

    // Filled by ScaleSim::open when it cannot make a pty; init puts it in the skip message.
    QString m_semPty;

    // Opens a pty-backed simulator holding `kg` kilograms, or returns null when open fails. Its
    // delayed actions are scheduled on the application clock, so they too wait for passo.
    std::unique_ptr<ScaleSim> novaBalanca(double kg)
    {
        auto sim = std::make_unique<ScaleSim>();
        if (!sim->open(&m_semPty))
            return nullptr;
        sim->setWeight(kg);
        sim->setScheduler([](int ms, std::function<void()> action) {
            platform::Clock::instance().startTimer(ms, false, std::move(action));
        });
        return sim;
    }

    // One step of the application clock (the read loop's 20 ms), letting the pty's bytes through.
    void passo(int ms = 20)
    {
        // The 1 ms real wait lets the event loop move pty bytes before the clock advance fires the
        // timers that read them.
        QTest::qWait(1);
        m_clock.advance(ms);
    }

    template<typename F>
    bool ate(F pronto, int passos = 300)
    {
        for (int i = 0; i < passos; ++i) {
            if (pronto())
                return true;
            passo();
        }
        return pronto();
    }

    // Advances `ms` of application time in read-loop steps.
    void avancar(int ms)
    {
        // Rounds up to whole steps: avancar(900) takes 45 steps and avancar(10) takes one.
        for (int t = 0; t < ms; t += 20)
            passo();
    }

    bool conectar(ScaleSim &sim)
    {
        // waitFor runs connectTo's task to its end and returns whether the connection opened.
        return platform::waitFor(SerialBall::connectTo(sim.ptyPath()));
    }

private slots:
    void initTestCase() { platform::Clock::setInstance(&m_clock); }
    void cleanupTestCase()
    {
        platform::waitFor(SerialBall::disconnect());
        platform::Clock::setInstance(nullptr);
    }

    void init()
    {
        m_sim = novaBalanca(0.350);
        if (!m_sim)
            QSKIP(qPrintable(QStringLiteral("no pseudo-terminals on this machine: ") + m_semPty));
        // Clears the static last weight so a test never sees the previous test's reading.
        SerialBall::peso.clear();
    }

    void cleanup()
    {
        platform::waitFor(SerialBall::disconnect());
        avancar(300); // let the old loop see its end
        // The simulator is destroyed only after the clock has run, so the old loop can end while
        // its pty still exists.
        m_sim.reset();
    }

    // A connection must log the port, record its name, send exactly one request and publish the
    // simulator's 0.350 kg as "0.350", at 9600 baud.
    void connectRequestsAndReads()
    {
        platform::ConsoleCapture console;
        QVERIFY(conectar(*m_sim));
        QVERIFY(console.contains(QStringLiteral("Connected to ") + m_sim->ptyPath()));
        QCOMPARE(SerialBall::portName, std::optional<QString>(m_sim->ptyPath()));
        QVERIFY(ate([&] { return m_sim->requests() == 1; }));
        QVERIFY(ate([&] { return !SerialBall::peso.isEmpty(); }));
        QCOMPARE(SerialBall::peso, QStringLiteral("0.350"));
        QCOMPARE(SerialBall::port->baudRate(), 9600);
    }

    void formats_data()
    {
        QTest::addColumn<int>("formato");
        QTest::newRow("kg") << int(ScaleSim::Format::kg);
        QTest::newRow("grams") << int(ScaleSim::Format::grams);
        QTest::newRow("comma") << int(ScaleSim::Format::comma);
    }

    // Whether the simulator answers in kilograms, grams or with a comma, 1.25 kg must be published
    // as "1.250".
    void formats()
    {
        QFETCH(int, formato);
        m_sim->setFormat(ScaleSim::Format(formato));
        m_sim->setWeight(1.25);
        QVERIFY(conectar(*m_sim));
        QVERIFY(ate([&] { return !SerialBall::peso.isEmpty(); }));
        QCOMPARE(SerialBall::peso, QStringLiteral("1.250"));
    }

    void splitAnswerJoins()
    {
        m_sim->setSplit(true);
        m_sim->setWeight(1.25);
        QVERIFY(conectar(*m_sim));
        const qint64 inicio = m_clock.monotonicMillis();
        QVERIFY(ate([&] { return !SerialBall::peso.isEmpty(); }));
        QCOMPARE(SerialBall::peso, QStringLiteral("1.250"));
        // The split answer arrives in two parts, and the weight appears only after at least 450 ms
        // of application time, so the reader joined the parts rather than taking either half.
        QVERIFY(m_clock.monotonicMillis() - inicio >= 450);
    }

    void errFrameKeepsLastWeight()
    {
        QVERIFY(conectar(*m_sim));
        QVERIFY(ate([&] { return SerialBall::peso == QLatin1String("0.350"); }));
        platform::ConsoleCapture console;
        m_sim->setNextAnswer("ERR");
        // Asks for a new reading, so the simulator sends the queued ERR answer.
        SerialBall::priceTrigger();
        QVERIFY(ate([&] { return console.contains(QStringLiteral("[BALANÇA] Frame ignorado: \"ERR\"")); }));
        QCOMPARE(SerialBall::peso, QStringLiteral("0.350"));
    }

    // Tare and price are sent together, yet the simulator sees neither within 900 ms of the
    // request; both arrive soon after, tare first. The tare "0,040" is stored as 40 g, and the
    // handle hears exactly one change.
    void priceAndTareOneSecondLater()
    {
        QVERIFY(conectar(*m_sim));
        QVERIFY(ate([&] { return m_sim->requests() == 1; }));
        const int trocas = m_handle.tareChanges();
        QVERIFY(!SerialBall::taraGramas);
        SerialBall::sendTara(QStringLiteral("0,040"));
        SerialBall::sendPrice(QStringLiteral("55.90"));
        SerialBall::priceTrigger();
        // Only five steps are allowed, so the request must go out at once, ahead of the delayed
        // tare and price frames.
        QVERIFY(ate([&] { return m_sim->requests() == 2; }, 5));
        avancar(900);
        QVERIFY(!m_sim->lastTareGrams());
        QVERIFY(m_sim->lastPrice().isEmpty());
        QVERIFY(ate([&] { return !m_sim->lastPrice().isEmpty(); }, 20));
        QCOMPARE(m_sim->lastTareGrams(), std::optional<qint64>(40));
        QCOMPARE(m_sim->lastPrice(), QByteArray("005590"));
        QVERIFY(m_sim->log().indexOf(QStringLiteral("< tare 000040")) < m_sim->log().indexOf(QStringLiteral("< price 005590")));
        QCOMPARE(SerialBall::taraGramas, std::optional<qint64>(40));
        QCOMPARE(m_handle.tareChanges(), trocas + 1);

        // Frames after the tare change answer older requests: dropped until the next request.
        QVERIFY(SerialBall::peso.isEmpty());
        // A frame sent without any request is one of the dropped answers, so peso stays empty
        // after 600 ms.
        m_sim->sendFrame("0.999");
        avancar(600);
        QVERIFY(SerialBall::peso.isEmpty());
        SerialBall::priceTrigger();
        QVERIFY(ate([&] { return !SerialBall::peso.isEmpty(); }));
        QCOMPARE(SerialBall::peso, QStringLiteral("0.310")); // 350 g less the 40 g tare

        // The same tare again is no change.
        SerialBall::sendTara(QStringLiteral("0.040"));
        // 1100 ms covers the one-second delay, so a change would have been counted by now.
        avancar(1100);
        QCOMPARE(m_handle.tareChanges(), trocas + 1);
    }

    // A negative tare is logged and never reaches the scale, even after 1200 ms.
    void negativeTareRefused()
    {
        QVERIFY(conectar(*m_sim));
        platform::ConsoleCapture console;
        SerialBall::sendTara(QStringLiteral("-0.010"));
        avancar(1200);
        QVERIFY(!m_sim->lastTareGrams());
        QVERIFY(console.contains(QStringLiteral("[BALANÇA] Tara negativa bloqueada: -0.010")));
    }

    // Connecting to a second simulator while the first is connected ends exactly one read loop.
    // The port stays open on the new pty, and the new simulator's 0.777 kg is read.
    void reconnectEndsOldLoopOnly()
    {
        QVERIFY(conectar(*m_sim));
        auto outra = novaBalanca(0.777);
        QVERIFY(outra);
        platform::ConsoleCapture console;
        QVERIFY(conectar(*outra));
        avancar(600);
        QCOMPARE(console.lines().count(QStringLiteral("Windows reading loop finished.")), 1);
        QVERIFY(SerialBall::port && SerialBall::port->isOpen());
        QCOMPARE(SerialBall::portName, std::optional<QString>(outra->ptyPath()));
        QVERIFY(ate([&] { return !SerialBall::peso.isEmpty(); }));
        QCOMPARE(SerialBall::peso, QStringLiteral("0.777"));
        // outra is destroyed when the test returns, so the driver disconnects and the clock runs
        // 300 ms before that happens.
        platform::waitFor(SerialBall::disconnect());
        avancar(300);
    }

    void vanishClosesAtFirstError()
    {
        QVERIFY(conectar(*m_sim));
        QVERIFY(ate([&] { return SerialBall::peso == QLatin1String("0.350"); }));
        // Held by a QPointer because the driver lets go of the port later in this test; the spy is
        // made while the port is still alive.
        QPointer<QSerialPort> porta = SerialBall::port;
        QSignalSpy erros(porta.data(), &QSerialPort::errorOccurred);
        platform::ConsoleCapture console;
        m_sim->vanish();
        // Real time only: without the mend the hung-up port reports errors in a tight loop here.
        for (int i = 0; i < 20; ++i)
            QTest::qWait(1);
        // Fewer than ten errorOccurred signals during those real waits means the port was closed
        // at its first error.
        QVERIFY2(erros.count() < 10, qPrintable(QString::number(erros.count())));
        // After the error the driver must clear portName, peso and port, and log both the error
        // and the end of the loop.
        QVERIFY(ate([&] { return !SerialBall::portName; }));
        QVERIFY(console.anyContains(QStringLiteral("Error during Windows read loop: ")));
        QVERIFY(console.contains(QStringLiteral("Windows reading loop finished.")));
        QVERIFY(SerialBall::peso.isEmpty());
        QVERIFY(!SerialBall::port);
    }

    // A 64 KiB flood must never leave more than bufferLeitura bytes waiting on the port during 40
    // steps, and once it drains, a fresh 0.5 kg answer must still read "0.500".
    void floodStaysBounded()
    {
        QVERIFY(conectar(*m_sim));
        QVERIFY(ate([&] { return SerialBall::peso == QLatin1String("0.350"); }));
        // The lone STX opens a frame, so the flood lands inside a frame rather than as text
        // outside one.
        m_sim->sendRaw(QByteArray(1, '\x02'));
        m_sim->flood(64 * 1024);
        for (int i = 0; i < 40; ++i) {
            passo();
            QVERIFY(!SerialBall::port || SerialBall::port->bytesAvailable() <= SerialBall::bufferLeitura);
        }
        SerialBall::peso.clear();
        m_sim->setWeight(0.5);
        // Let the flood drain, then a fresh answer still comes through.
        QVERIFY(ate([&] {
            SerialBall::priceTrigger();
            return SerialBall::peso == QLatin1String("0.500");
        }, 600));
    }

    void pendingWritesBounded()
    {
        QVERIFY(conectar(*m_sim));
        // Without the event loop nothing leaves the port: requests pile up until the cap.
        for (int i = 0; i < 10000; ++i)
            SerialBall::priceTrigger();
        // Pending output stays within maxPendente plus one byte, yet exceeds 1000 bytes, so
        // requests do pile up before the cap stops them.
        QVERIFY(SerialBall::port->bytesToWrite() <= SerialBall::maxPendente + 1);
        QVERIFY(SerialBall::port->bytesToWrite() > 1000);
    }

    void nonTerminalRefused_data()
    {
        QTest::addColumn<QString>("caminho");
        QTest::newRow("/dev/null") << QStringLiteral("/dev/null");
        QTest::newRow("missing") << QStringLiteral("/dev/nonexistent-scale");
    }

    // Paths that are not terminals, /dev/null and a missing file, must fail to connect, log the
    // open failure and leave portName empty.
    void nonTerminalRefused()
    {
        QFETCH(QString, caminho);
        platform::ConsoleCapture console;
        QVERIFY(!platform::waitFor(SerialBall::connectTo(caminho)));
        QVERIFY(console.contains(QStringLiteral("Failed to open port on Windows")));
        QVERIFY(!SerialBall::portName);
    }

    void plainFileRefused()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write("\x02" "1.000\x03");
        file.flush();
        // A regular file holding a valid frame is refused all the same.
        QVERIFY(!platform::waitFor(SerialBall::connectTo(file.fileName())));
        QVERIFY(!SerialBall::portName);
    }

    // The program the demo runs: its first line names the pty; stdin commands change what it does.
    void programOverStdin()
    {
        QProcess programa;
        programa.start(QStringLiteral(SCALE_SIM_PATH), {QStringLiteral("--weight"), QStringLiteral("0.200"), QStringLiteral("--comma")});
        QVERIFY(programa.waitForStarted());
        QVERIFY(programa.waitForReadyRead(5000));
        // The program's first line reads "pty /dev/..."; mid(4) drops "pty " and leaves the device
        // path.
        const QString primeira = QString::fromUtf8(programa.readLine()).trimmed();
        QVERIFY2(primeira.startsWith(QLatin1String("pty /dev/")), qPrintable(primeira));
        QVERIFY(platform::waitFor(SerialBall::connectTo(primeira.mid(4))));
        QVERIFY(ate([&] { return !SerialBall::peso.isEmpty(); }));
        QCOMPARE(SerialBall::peso, QStringLiteral("0.200"));

        programa.write("weight 0.330\n");
        // Each poll asks for a new reading until one shows the weight set over stdin.
        QVERIFY(ate([&] {
            SerialBall::priceTrigger();
            return SerialBall::peso == QLatin1String("0.330");
        }));
        platform::ConsoleCapture console;
        programa.write("vanish\n");
        QVERIFY(ate([&] { return !SerialBall::portName; }));
        QVERIFY(console.contains(QStringLiteral("Windows reading loop finished.")));
        programa.write("quit\n");
        QVERIFY(programa.waitForFinished(5000));
        // The program's remaining output must show that it logged at least one request.
        QVERIFY(QString::fromUtf8(programa.readAll()).contains(QLatin1String("< enq")));
    }

    // The machine's serial ports as the system names them: each a character device in /dev that
    // the kernel shows as a tty with a device behind it, each once. (The ptys of scale-sim are
    // not ports of the machine and are not listed.)
    void listsTheMachinesPorts()
    {
        const QStringList portas = listarPortasSeriais();
        if (portas.isEmpty())
            QSKIP("this machine has no serial port to list");
        // Building a set checks that no name appears twice.
        QCOMPARE(QSet<QString>(portas.begin(), portas.end()).size(), portas.size());
        for (const QString &nome : portas) {
            QVERIFY2(nome.startsWith(QLatin1String("/dev/")), qPrintable(nome));
            const QString tty = nome.mid(5);
            QVERIFY2(QFileInfo::exists(QStringLiteral("/sys/class/tty/%1/device").arg(tty)), qPrintable(nome));
            struct stat info {};
            // stat must succeed and report a character device.
            QVERIFY2(::stat(QFile::encodeName(nome).constData(), &info) == 0 && S_ISCHR(info.st_mode), qPrintable(nome));
        }
    }
};

QTEST_GUILESS_MAIN(TstSerialBall)
#include "tst_serial_ball.moc"
