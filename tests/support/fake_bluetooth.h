#pragma once
// A scriptable Bluetooth serial backend for tests: the open succeeds or fails after a delay on the
// application clock, or never answers until its caller gives up on it (its cancellation scope,
// as the RFCOMM socket is aborted); the link it gives records what is written and can deliver
// chunks or end the link from the device side. Installed for its own lifetime.

#include "platform/bluetooth/bluetooth_serial.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class FakeBluetoothLink : public platform::BluetoothLink
{
    Q_OBJECT

public:
    bool write(const QByteArray &bytes) override;
    void close() override;
    bool isConnected() const override { return m_open; }

    // What the device sends, one chunk at a time.
    void deliver(const QByteArray &chunk) { emit received(chunk); }
    // The device ends the link.
    void closeRemote();

    QList<QByteArray> writes;
    int closes = 0;

private:
    bool m_open = true;
};

class FakeBluetooth : public platform::BluetoothBackend
{
public:
    FakeBluetooth();
    ~FakeBluetooth() override;

    QCoro::Task<std::unique_ptr<platform::BluetoothLink>> open(QString address) override;

    // Non-empty: the open fails with this message.
    QString failure;
    // Application-clock milliseconds the open takes.
    int delayMs = 0;
    // The open never answers; it ends (failing with the scope's reason) only when its caller's
    // scope is cancelled.
    bool hangs = false;
    // Opens that hung and were given up by their caller.
    int givenUp = 0;

    QStringList addresses;
    QPointer<FakeBluetoothLink> last;
};
