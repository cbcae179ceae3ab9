#pragma once
// A Bluetooth serial (RFCOMM) link to a device by its address, as the Bluetooth scale uses it:
// bytes written go out as they are, each chunk received arrives as one signal with its
// boundaries kept, and the device side can end the link. On a machine with an adapter the
// backend is the RFCOMM socket of the machine's stack (platform/bluetooth/rfcomm_link.h);
// without one every open fails with "Bluetooth não disponível neste equipamento". A test's fake
// plugs in behind the same interface.
//
// An open has a time limit of its own, whatever the backend: a stack that never answers (a scale
// switched off half-way through the pairing, a hung adapter) must not hold the scale for ever.
// Once the limit is over the open fails, and the backend's attempt is cancelled with it (its
// cancellation scope, platform/async.h): the RFCOMM socket is aborted.

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace platform {

class BluetoothLink : public QObject
{
    Q_OBJECT

public:
    ~BluetoothLink() override = default;

    // Queues `bytes` for sending; false when the link is closed or the write failed.
    virtual bool write(const QByteArray &bytes) = 0;
    // Ends the link from this side; no signal follows.
    virtual void close() = 0;
    virtual bool isConnected() const = 0;

signals:
    // One chunk as the device sent it; chunks are never joined or split here.
    void received(const QByteArray &chunk);
    // The device side ended the link.
    void remoteClosed();
};

class BluetoothBackend
{
public:
    virtual ~BluetoothBackend() = default;
    // The open link, or a failure (throws). When the caller's scope is cancelled (the open's time
    // limit) the attempt stops and fails with the scope's reason.
    virtual QCoro::Task<std::unique_ptr<BluetoothLink>> open(QString address) = 0;
};

class BluetoothSerial
{
public:
    // How long an open may take. The stack gives up on a device out of reach by itself well
    // before (its page time-out is about 5 s), so its own message comes first when it has one;
    // this only ends an attempt that nothing else would.
    static constexpr qint64 openLimitMillis = 15000;

    // Opens a link to `address` with the current backend; throws when it cannot, and
    // TimeoutError when no answer came within openLimitMillis.
    static QCoro::Task<std::unique_ptr<BluetoothLink>> open(QString address);

    // Replaces the backend (tests); nullptr restores the default one. Not owned.
    static void setBackend(BluetoothBackend *backend);
    // The backend an open uses now: the one set, else the RFCOMM one when the machine has an
    // adapter, else the one that fails every open.
    static BluetoothBackend &backend();
    static BluetoothBackend &rfcomm();

    // Tells whether the machine has an adapter, asked at each open; an empty one puts the
    // stack's own question back (tests).
    static void setAdapterProbe(std::function<bool()> probe);
};

} // namespace platform
