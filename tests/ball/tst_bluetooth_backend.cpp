// Which Bluetooth serial backend an open uses: a test's own when one is set, else the RFCOMM
// socket of the machine's stack when it has an adapter, else the one that fails with the text
// the scale's connect shows. The RFCOMM link itself needs a paired scale and is not run here.

#include "ball/blue_ball.h"
#include "fake_bluetooth.h"
#include "platform/async.h"
#include "platform/bluetooth/bluetooth_serial.h"
#include "platform/bluetooth/rfcomm_link.h"
#include "platform/console.h"
#include "platform/errors.h"

#include <QTest>

namespace {

// The message an open fails with, "" when it opened.
QString failureOf(const QString &address)
{
    try {
        std::unique_ptr<platform::BluetoothLink> link = platform::waitFor(platform::BluetoothSerial::open(address));
        return link ? QString() : QStringLiteral("no link");
    } catch (const platform::AppError &e) {
        return e.message();
    }
}

} // namespace

class TstBluetoothBackend : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { platform::BluetoothSerial::setAdapterProbe({}); }

    void choice_data()
    {
        QTest::addColumn<bool>("adapter");
        QTest::addColumn<bool>("fake");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("no adapter") << false << false << "none";
        QTest::newRow("adapter") << true << false << "rfcomm";
        QTest::newRow("fake, no adapter") << false << true << "fake";
        QTest::newRow("fake over adapter") << true << true << "fake";
    }

    void choice()
    {
        QFETCH(bool, adapter);
        QFETCH(bool, fake);
        QFETCH(QString, chosen);
        platform::BluetoothSerial::setAdapterProbe([adapter] { return adapter; });
        std::unique_ptr<FakeBluetooth> installed = fake ? std::make_unique<FakeBluetooth>() : nullptr;
        platform::BluetoothBackend &backend = platform::BluetoothSerial::backend();
        const QString got = installed && &backend == installed.get() ? QStringLiteral("fake")
                            : &backend == &platform::BluetoothSerial::rfcomm() ? QStringLiteral("rfcomm")
                                                                                : QStringLiteral("none");
        QCOMPARE(got, chosen);
    }

    // Without an adapter the scale's connect fails as it always did, over the screen that asked.
    void noAdapter()
    {
        platform::BluetoothSerial::setAdapterProbe([] { return false; });
        QCOMPARE(failureOf(QStringLiteral("00:11:22:33:44:55")), QStringLiteral("Bluetooth não disponível neste equipamento"));
        platform::ConsoleCapture console;
        platform::waitFor(BlueBall::connect(QStringLiteral("00:11:22:33:44:55"), nullptr));
        QVERIFY(console.contains(QStringLiteral("ConnectionError: Bluetooth não disponível neste equipamento")));
        QVERIFY(!BlueBall::conectado());
    }

    // With an adapter, an address that is not one is refused before the stack is asked.
    void badAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("empty") << "";
        QTest::newRow("text") << "balanca";
        QTest::newRow("short") << "00:11:22:33:44";
    }

    void badAddress()
    {
        QFETCH(QString, address);
        platform::BluetoothSerial::setAdapterProbe([] { return true; });
        QCOMPARE(failureOf(address), QStringLiteral("Endereço Bluetooth inválido: ") + address);
    }

    // The machine's own answer decides when nothing is set.
    void machineProbe()
    {
        const bool adapter = platform::hasBluetoothAdapter();
        QCOMPARE(&platform::BluetoothSerial::backend() == &platform::BluetoothSerial::rfcomm(), adapter);
    }
};

QTEST_GUILESS_MAIN(TstBluetoothBackend)
#include "tst_bluetooth_backend.moc"
