/*
 * Test Bluetooth backend that installs itself as the serial backend while it lives. Each open
 * records its address, then hangs until cancelled, waits, fails, or returns a new link that logs
 * writes until closed.
 */
#include "fake_bluetooth.h"

#include "platform/async.h"
#include "platform/errors.h"

bool FakeBluetoothLink::write(const QByteArray &bytes)
{
    // A closed link refuses the write and records nothing.
    if (!m_open)
        return false;
    writes << bytes;
    return true;
}

void FakeBluetoothLink::close()
{
    m_open = false;
    // Counts local closes only; closeRemote leaves this count unchanged.
    ++closes;
}

void FakeBluetoothLink::closeRemote()
{
    m_open = false;
    emit remoteClosed();
}

FakeBluetooth::FakeBluetooth()
{
    platform::BluetoothSerial::setBackend(this);
}

FakeBluetooth::~FakeBluetooth()
{
    platform::BluetoothSerial::setBackend(nullptr);
}

QCoro::Task<std::unique_ptr<platform::BluetoothLink>> FakeBluetooth::open(QString address)
{
    addresses << address;
    if (hangs) {
        // Only cancellation of the caller's scope sets the event, and the open then fails with
        // that scope's reason.
        const std::shared_ptr<platform::CancelScope> scope = platform::CancelScope::current();
        auto givenUpOn = std::make_shared<platform::Event>();
        if (scope)
            scope->onCancel([givenUpOn] { givenUpOn->set(); });
        co_await *givenUpOn;
        ++givenUp;
        std::rethrow_exception(scope->reason());
    }
    if (delayMs > 0)
        co_await platform::delay(delayMs);
    // The failure is thrown only after any delay has passed.
    if (!failure.isEmpty())
        throw platform::ConnectionError(failure);
    auto link = std::make_unique<FakeBluetoothLink>();
    // Holds the newest link; being a QPointer, it turns null once the caller destroys that link.
    last = link.get();
    co_return std::unique_ptr<platform::BluetoothLink>(std::move(link));
}
