/*
 * Picks the backend that Bluetooth opens go through and runs each open under a fixed time limit.
 * The backend is chosen at every open: a test override first, then the RFCOMM backend if the
 * adapter probe finds an adapter, and otherwise a backend that always fails. A timeout is rethrown
 * with the address and the limit in seconds.
 */
#include "platform/bluetooth/bluetooth_serial.h"

#include "platform/async.h"
#include "platform/bluetooth/rfcomm_link.h"
#include "platform/errors.h"

namespace platform {

namespace {

class NoBluetooth : public BluetoothBackend
{
public:
    QCoro::Task<std::unique_ptr<BluetoothLink>> open(QString address) override
    {
        // The co_return after the throw makes the body a coroutine, so the ConnectionError reaches
        // the caller through the task's await.
        throw ConnectionError(QStringLiteral("Bluetooth não disponível neste equipamento"));
        co_return std::unique_ptr<BluetoothLink>();
    }
};

// This is a test override and is not owned. When it is null, the adapter decides the backend.
BluetoothBackend *g_backend = nullptr;
// When empty, the stack's own adapter check is used.
std::function<bool()> g_probe;

} // namespace

BluetoothBackend &BluetoothSerial::backend()
{
    static NoBluetooth none;
    if (g_backend)
        return *g_backend;
    const bool adapter = g_probe ? g_probe() : hasBluetoothAdapter();
    return adapter ? rfcomm() : none;
}

BluetoothBackend &BluetoothSerial::rfcomm()
{
    static RfcommBackend backend;
    return backend;
}

void BluetoothSerial::setAdapterProbe(std::function<bool()> probe)
{
    g_probe = std::move(probe);
}

void BluetoothSerial::setBackend(BluetoothBackend *backend)
{
    g_backend = backend;
}

QCoro::Task<std::unique_ptr<BluetoothLink>> BluetoothSerial::open(QString address)
{
    BluetoothBackend &chosen = backend();
    // Named first: GCC 12 may destroy a temporary inside a co_await expression twice.
    auto abrir = [&chosen, address] { return chosen.open(address); };
    try {
        // The lambda is passed rather than a started task so that withTimeout can start the open
        // itself, under the limit.
        QCoro::Task<std::unique_ptr<BluetoothLink>> aberto = withTimeout(abrir, openLimitMillis);
        co_return co_await std::move(aberto);
    } catch (const TimeoutError &) {
        // The limit is reported in whole seconds, so the default 15000 ms reads as "15 s".
        throw TimeoutError(QStringLiteral("Bluetooth: sem resposta de %1 em %2 s").arg(address).arg(openLimitMillis / 1000));
    }
}

} // namespace platform
