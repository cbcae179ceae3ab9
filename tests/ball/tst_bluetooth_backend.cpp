// Which Bluetooth serial backend an open uses: a test's own when one is set, else the RFCOMM
// socket of the machine's stack when it has an adapter, else the one that fails with the text
// the scale's connect shows. The machine's stack is asked for real, with a stand-in BlueZ on a
// private system bus. The RFCOMM link itself needs a paired scale and is not run here.

#include "ball/blue_ball.h"
#include "fake_bluetooth.h"
#include "platform/async.h"
#include "platform/bluetooth/bluetooth_serial.h"
#include "platform/bluetooth/rfcomm_link.h"
#include "platform/console.h"
#include "platform/errors.h"

#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>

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

using InterfaceList = QMap<QString, QVariantMap>;
using ManagedObjectList = QMap<QDBusObjectPath, InterfaceList>;

} // namespace

Q_DECLARE_METATYPE(InterfaceList)
Q_DECLARE_METATYPE(ManagedObjectList)

namespace {

// BlueZ as the stack sees it: the object manager at "/" of "org.bluez" on the system bus, listing
// one adapter while `adapter` is set. It answers from a thread of its own: the stack asks and
// waits on the thread that opens.
class FakeBluez : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.ObjectManager")

public:
    std::atomic<bool> adapter = false;

public slots:
    ManagedObjectList GetManagedObjects()
    {
        ManagedObjectList objects;
        if (adapter) {
            const QVariantMap properties{{"Address", "00:1A:7D:DA:71:13"}, {"Name", "hci0"}, {"Powered", true}};
            objects.insert(QDBusObjectPath("/org/bluez/hci0"), InterfaceList{{"org.bluez.Adapter1", properties}});
        }
        return objects;
    }
};

// A system bus of the test's own (dbus-daemon on a socket in a temporary folder) with the fake
// BlueZ on it; the process's system bus is that one from the first use on.
class PrivateSystemBus
{
public:
    bool start(QString *why)
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            *why = QStringLiteral("dbus-daemon is not installed (scripts/install-deps.sh installs it)");
            return false;
        }
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        // Everything allowed; a policy that allows no receiving holds up even the bus's answer to
        // a new connection, and the connection waits for good.
        config.write(QStringLiteral(R"(<busconfig><type>session</type><listen>unix:path=%1</listen><policy context="default">)"
                                    R"(<allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/></policy></busconfig>)")
                         .arg(m_dir.filePath(QStringLiteral("bus")))
                         .toUtf8());
        config.close();
        m_daemon.start(daemon, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForReadyRead(10000)) {
            *why = QStringLiteral("dbus-daemon did not start: ") + QString::fromUtf8(m_daemon.readAllStandardError());
            return false;
        }
        const QString address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
        qDBusRegisterMetaType<InterfaceList>();
        qDBusRegisterMetaType<ManagedObjectList>();
        m_thread.start();
        bluez.moveToThread(&m_thread);
        bool registered = false;
        QMetaObject::invokeMethod(
            &bluez,
            [&] {
                QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("fake-bluez"));
                registered = bus.registerService(QStringLiteral("org.bluez"))
                             && bus.registerObject(QStringLiteral("/"), &bluez, QDBusConnection::ExportAllSlots);
            },
            Qt::BlockingQueuedConnection);
        if (!registered)
            *why = QStringLiteral("the fake BlueZ could not register on the private bus");
        return registered;
    }

    ~PrivateSystemBus()
    {
        if (m_thread.isRunning()) {
            QMetaObject::invokeMethod(&bluez, [] { QDBusConnection::disconnectFromBus(QStringLiteral("fake-bluez")); },
                                      Qt::BlockingQueuedConnection);
            m_thread.quit();
            m_thread.wait();
        }
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    FakeBluez bluez;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QThread m_thread;
};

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

    // When nothing is set, the machine's stack decides, asked at each open: an adapter that BlueZ
    // lists gives the RFCOMM socket, none the failure the scale's connect shows.
    void machineProbe()
    {
        PrivateSystemBus bus;
        QString why;
        if (!bus.start(&why))
            QSKIP(qPrintable(why));
        const QString address = QStringLiteral("00:11:22:33:44:55");
        QVERIFY(!platform::hasBluetoothAdapter());
        QVERIFY(&platform::BluetoothSerial::backend() != &platform::BluetoothSerial::rfcomm());
        QCOMPARE(failureOf(address), QStringLiteral("Bluetooth não disponível neste equipamento"));

        // An adapter plugged in later counts at the next open, without a restart.
        bus.bluez.adapter = true;
        QVERIFY(platform::hasBluetoothAdapter());
        QCOMPARE(&platform::BluetoothSerial::backend(), &platform::BluetoothSerial::rfcomm());
        // The socket is tried: an address that is none is its refusal, not the missing adapter's.
        QCOMPARE(failureOf(QStringLiteral("balanca")), QStringLiteral("Endereço Bluetooth inválido: balanca"));

        bus.bluez.adapter = false;
        QVERIFY(!platform::hasBluetoothAdapter());
        QCOMPARE(failureOf(address), QStringLiteral("Bluetooth não disponível neste equipamento"));
    }
};

QTEST_GUILESS_MAIN(TstBluetoothBackend)
#include "tst_bluetooth_backend.moc"
