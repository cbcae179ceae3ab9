// The Bluetooth scale driver over the fake link, on a manual application clock.

#include "ball/blue_ball.h"
#include "fake_bluetooth.h"
#include "platform/async.h"
#include "platform/bluetooth/bluetooth_serial.h"
#include "platform/console.h"
#include "platform/context.h"
#include "platform/manual_clock.h"

#include <QTest>
#include <memory>

namespace {

// A screen context that records every dialog title into a shared list. Its mounted state can be
// switched off to stand for a screen no longer shown.
class Tela : public platform::ScreenContext
{
public:
    explicit Tela(QStringList &dialogos)
        : m_dialogos(dialogos)
    {
    }
    bool mounted() const override { return mostrada; }
    void showTitleDialog(const QString &title) override { m_dialogos << title; }
    bool mostrada = true;

private:
    QStringList &m_dialogos;
};

// The dialog titles the driver shows on success and on failure of a connect.
const QString conectada = QStringLiteral("Balança bluetooth conectada!");
const QString falhou = QStringLiteral("Falha na conexão bluetooth!");

} // namespace

class TstBlueBall : public QObject
{
    Q_OBJECT

    // The app context's kind of handle: it hears the driver's tare changes.
    BlueBall m_handle;

    // Installed as the application clock in initTestCase, so the driver's timers move only when
    // advance is called.
    platform::ManualClock m_clock;
    QStringList m_dialogos;

    // The screen exists only during the connect. A link recorded by the fake shows that an open
    // was attempted.
    void conectar(FakeBluetooth &fake)
    {
        Tela tela(m_dialogos);
        platform::waitFor(BlueBall::connect(QStringLiteral("00:11:22:33:44:55"), &tela));
        QVERIFY(fake.last);
    }

private slots:
    void initTestCase() { platform::Clock::setInstance(&m_clock); }
    // Removed before m_clock is destroyed along with the test object.
    void cleanupTestCase() { platform::Clock::setInstance(nullptr); }
    void init()
    {
        m_dialogos.clear();
        // The weight is shared static state and would carry over from the previous test.
        BlueBall::peso.clear();
    }

    void connectReportsSuccess()
    {
        FakeBluetooth fake;
        platform::ConsoleCapture console;
        conectar(fake);
        QCOMPARE(fake.addresses, QStringList{QStringLiteral("00:11:22:33:44:55")});
        QCOMPARE(m_dialogos, QStringList{conectada});
        QVERIFY(console.contains(QStringLiteral("Connected to the device")));
        // The console line and the success dialog both come from the one connect.
        QVERIFY(BlueBall::conectado());
    }

    void connectReportsFailure()
    {
        // No fake: the platform has no Bluetooth.
        platform::ConsoleCapture console;
        // With no fake link, the connect fails at once with the failure dialog and a console
        // cause.
        Tela tela(m_dialogos);
        platform::waitFor(BlueBall::connect(QStringLiteral("00:11:22:33:44:55"), &tela));
        QCOMPARE(m_dialogos, QStringList{falhou});
        QVERIFY(console.anyContains(QStringLiteral("Bluetooth não disponível neste equipamento")));
        QVERIFY(!BlueBall::conectado());
    }

    void chunks()
    {
        FakeBluetooth fake;
        conectar(fake);
        platform::ConsoleCapture console;
        // Grams are shown as kilograms with three decimals: 1250 gives "1.250".
        fake.last->deliver(QByteArray("\x02" "1250\x03"));
        QCOMPARE(BlueBall::peso, QStringLiteral("1.250"));
        QVERIFY(console.contains(QStringLiteral("Data incoming: \x02" "1250\x03")));
        fake.last->deliver(QByteArray("\x02" "12")); // no ETX: nothing
        // Each chunk is read alone, so "50" becomes 50 g, shown as "0.050".
        fake.last->deliver(QByteArray("50\x03"));    // chunks are never joined: "50" g
        QCOMPARE(BlueBall::peso, QStringLiteral("0.050"));
        fake.last->deliver(QByteArray("\x02" "ERR\x03"));
        QVERIFY(console.contains(QStringLiteral("[BALANÇA] Frame ignorado: \"ERR\"")));
        QCOMPARE(BlueBall::peso, QStringLiteral("0.050"));
        // A non-digit byte inside the frame makes it ignored, and the weight stays "0.050".
        fake.last->deliver(QByteArray("\x02" "9\xff" "9\x03"));
        QCOMPARE(BlueBall::peso, QStringLiteral("0.050"));

        // "!" ends the link after its weight is taken; requests then go nowhere.
        fake.last->deliver(QByteArray("\x02" "500\x03!"));
        QCOMPARE(BlueBall::peso, QStringLiteral("0.500"));
        QVERIFY(console.contains(QStringLiteral("Disconnecting by local host")));
        QVERIFY(!BlueBall::conectado());
        // After disconnecting, priceTrigger writes nothing, so the count of writes stays the same.
        const auto escritos = fake.last->writes.size();
        BlueBall::priceTrigger();
        QCOMPARE(fake.last->writes.size(), escritos);
    }

    void remoteCloseEmptiesMailbox()
    {
        FakeBluetooth fake;
        conectar(fake);
        fake.last->deliver(QByteArray("\x02" "800\x03"));
        platform::ConsoleCapture console;
        // A remote close clears the weight instead of keeping the last reading.
        fake.last->closeRemote();
        QVERIFY(console.contains(QStringLiteral("Disconnected by remote request")));
        QVERIFY(BlueBall::peso.isEmpty());
        QVERIFY(!BlueBall::conectado());
    }

    void writes()
    {
        FakeBluetooth fake;
        conectar(fake);
        const int trocas = m_handle.tareChanges();
        QVERIFY(!BlueBall::taraGramas);
        // "0,040" with a comma is 40 g. It goes out zero-padded to six digits as "000040", and the
        // price "55.90" goes out without its point as "5590".
        BlueBall::sendTara(QStringLiteral("0,040"));
        BlueBall::sendPrice(QStringLiteral("55.90"));
        BlueBall::priceTrigger();
        // Only the request frame goes out at once; the tare and price frames wait.
        QCOMPARE(fake.last->writes, (QList<QByteArray>{QByteArray("\x05\x00\x00\x00", 4)}));
        // At 999 ms nothing more is sent; at 1000 ms the tare and price frames follow.
        m_clock.advance(999);
        QCOMPARE(fake.last->writes.size(), 1);
        m_clock.advance(1);
        QCOMPARE(fake.last->writes,
                 (QList<QByteArray>{QByteArray("\x05\x00\x00\x00", 4), QByteArray("\x01" "000040\x03"), QByteArray("\x02" "5590\x03")}));
        QCOMPARE(BlueBall::taraGramas, std::optional<qint64>(40));
        // Setting the tare is reported to the handle once.
        QCOMPARE(m_handle.tareChanges(), trocas + 1);

        // After a tare change, weights wait for the next request.
        fake.last->deliver(QByteArray("\x02" "999\x03"));
        QVERIFY(BlueBall::peso.isEmpty());
        BlueBall::priceTrigger();
        fake.last->deliver(QByteArray("\x02" "310\x03"));
        QCOMPARE(BlueBall::peso, QStringLiteral("0.310"));
    }

    void contextGoneMidOpen()
    {
        FakeBluetooth fake;
        // The open takes 500 ms of the manual clock to complete.
        fake.delayMs = 500;
        auto tela = std::make_unique<Tela>(m_dialogos);
        platform::spawnEffect([&] { return BlueBall::connect(QStringLiteral("AA"), tela.get()); });
        // The screen is deleted before the open completes. The connect still succeeds and shows no
        // dialog on the deleted screen.
        tela.reset(); // a start-up re-run replaced the screen
        m_clock.advance(500);
        QTRY_VERIFY(BlueBall::conectado());
        QVERIFY(m_dialogos.isEmpty());

        // A screen no longer shown gets no dialog either, once the failed open has ended.
        platform::ConsoleCapture console;
        fake.failure = QStringLiteral("sem resposta");
        Tela escondida(m_dialogos);
        // A screen no longer mounted gets no dialog, so only the console records the failure.
        escondida.mostrada = false;
        platform::spawnEffect([&] { return BlueBall::connect(QStringLiteral("AA"), &escondida); });
        m_clock.advance(500);
        QTRY_VERIFY(console.anyContains(QStringLiteral("sem resposta")));
        QVERIFY(m_dialogos.isEmpty());
    }

    // A stack that never answers: the open gives up at its limit with the failure dialog, the
    // attempt itself is ended (the RFCOMM socket would be aborted), and the scale is free for the
    // next connect.
    void anOpenThatNeverAnswersFailsAtItsLimit()
    {
        FakeBluetooth fake;
        fake.hangs = true;
        platform::ConsoleCapture console;
        Tela tela(m_dialogos);
        platform::spawnEffect([&] { return BlueBall::connect(QStringLiteral("00:11:22:33:44:55"), &tela); });
        // One millisecond short of the limit, nothing has failed yet. qWait runs pending events so
        // this absence means something.
        m_clock.advance(platform::BluetoothSerial::openLimitMillis - 1);
        QTest::qWait(20);
        QVERIFY(m_dialogos.isEmpty());
        QCOMPARE(fake.givenUp, 0);

        // Reaching the limit ends the attempt once: givenUp becomes 1, the failure dialog appears,
        // and the console line names 15 s.
        m_clock.advance(1);
        QTRY_COMPARE(m_dialogos, QStringList{falhou});
        QVERIFY(console.contains(QStringLiteral("TimeoutError: Bluetooth: sem resposta de 00:11:22:33:44:55 em 15 s")));
        QCOMPARE(fake.givenUp, 1);
        QVERIFY(!BlueBall::conectado());

        // A later connect works, so the failed attempt left nothing held.
        fake.hangs = false;
        conectar(fake);
        QVERIFY(BlueBall::conectado());
    }

    void reconnectDropsOldLink()
    {
        FakeBluetooth fake;
        conectar(fake);
        // A QPointer, because the old link may be deleted once the reconnect closes it.
        QPointer<FakeBluetoothLink> velho = fake.last;
        conectar(fake);
        QVERIFY(fake.last != velho);
        if (velho) {
            // The reconnect closed the old link exactly once, and data still delivered on it does
            // not reach the weight.
            QCOMPARE(velho->closes, 1);
            velho->deliver(QByteArray("\x02" "9999\x03"));
        }
        QVERIFY(BlueBall::peso.isEmpty());
        // Only the new link's frames set the weight: 100 g gives "0.100".
        fake.last->deliver(QByteArray("\x02" "100\x03"));
        QCOMPARE(BlueBall::peso, QStringLiteral("0.100"));
    }
};

QTEST_GUILESS_MAIN(TstBlueBall)
#include "tst_blue_ball.moc"
