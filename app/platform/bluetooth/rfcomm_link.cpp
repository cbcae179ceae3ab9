#include "platform/bluetooth/rfcomm_link.h"

#include "platform/async.h"
#include "platform/errors.h"

#include <QBluetoothAddress>
#include <QBluetoothLocalDevice>
#include <QBluetoothSocket>
#include <QBluetoothUuid>
#include <QPointer>
#include <memory>

namespace platform {

namespace {

class RfcommLink : public BluetoothLink
{
public:
    explicit RfcommLink(std::unique_ptr<QBluetoothSocket> socket)
        : m_socket(socket.release())
    {
        m_socket->setParent(this);
        // What has arrived is one chunk: RFCOMM is a stream, the scale's frames are short.
        connect(m_socket, &QBluetoothSocket::readyRead, this, [this] { emit received(m_socket->readAll()); });
        connect(m_socket, &QBluetoothSocket::disconnected, this, [this] { emit remoteClosed(); });
    }

    bool write(const QByteArray &bytes) override
    {
        if (!isConnected())
            return false;
        return m_socket->write(bytes) == bytes.size();
    }

    void close() override
    {
        // Ended from this side: no signal follows.
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
    }

    bool isConnected() const override { return m_socket->state() == QBluetoothSocket::SocketState::ConnectedState; }

private:
    QBluetoothSocket *m_socket;
};

} // namespace

bool hasBluetoothAdapter()
{
    return !QBluetoothLocalDevice::allDevices().isEmpty();
}

QCoro::Task<std::unique_ptr<BluetoothLink>> RfcommBackend::open(QString address)
{
    const QBluetoothAddress device(address);
    if (device.isNull())
        throw ConnectionError(QStringLiteral("Endereço Bluetooth inválido: ") + address);
    // What the socket's handlers and the cancel hook share lives apart from this frame: the hook
    // may outlive it.
    struct Tentativa
    {
        Event done;
        QString failure;
    };
    const auto tentativa = std::make_shared<Tentativa>();
    auto socket = std::make_unique<QBluetoothSocket>(QBluetoothServiceInfo::RfcommProtocol);
    QObject::connect(socket.get(), &QBluetoothSocket::connected, socket.get(), [tentativa] { tentativa->done.set(); });
    QObject::connect(socket.get(), &QBluetoothSocket::errorOccurred, socket.get(), [tentativa, s = socket.get()] {
        tentativa->failure = s->errorString();
        tentativa->done.set();
    });
    // The caller's time limit gives up on the attempt: the socket stops trying at once.
    const std::shared_ptr<CancelScope> scope = CancelScope::current();
    if (scope && scope->isCancelled())
        std::rethrow_exception(scope->reason());
    const QPointer<QBluetoothSocket> tentando(socket.get());
    const auto desistir = [tentativa, tentando] {
        if (tentando)
            tentando->abort();
        tentativa->done.set();
    };
    const quint64 hook = scope ? scope->onCancel(desistir) : 0;
    socket->connectToService(device, QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
    // A task that ends meanwhile resumes here with TaskEnded: the socket is aborted with it.
    co_await tentativa->done;
    if (scope) {
        scope->removeHook(hook);
        if (scope->isCancelled())
            std::rethrow_exception(scope->reason());
    }
    if (socket->state() != QBluetoothSocket::SocketState::ConnectedState) {
        if (tentativa->failure.isEmpty())
            tentativa->failure = QStringLiteral("conexão não estabelecida");
        throw ConnectionError(QStringLiteral("Bluetooth: ") + tentativa->failure);
    }
    QObject::disconnect(socket.get(), nullptr, socket.get(), nullptr);
    co_return std::make_unique<RfcommLink>(std::move(socket));
}

} // namespace platform
