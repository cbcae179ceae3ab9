#include "platform/bluetooth/bluetooth_serial.h"

#include "platform/errors.h"

namespace platform {

namespace {

class NoBluetooth : public BluetoothBackend
{
public:
    QCoro::Task<std::unique_ptr<BluetoothLink>> open(QString address) override
    {
        throw ConnectionError(QStringLiteral("Bluetooth não disponível neste equipamento"));
        co_return std::unique_ptr<BluetoothLink>();
    }
};

BluetoothBackend *g_backend = nullptr;

} // namespace

BluetoothBackend &BluetoothSerial::backend()
{
    static NoBluetooth none;
    return g_backend ? *g_backend : none;
}

void BluetoothSerial::setBackend(BluetoothBackend *backend)
{
    g_backend = backend;
}

QCoro::Task<std::unique_ptr<BluetoothLink>> BluetoothSerial::open(QString address)
{
    BluetoothBackend &chosen = backend();
    co_return co_await chosen.open(std::move(address));
}

} // namespace platform
