#include "platform/bluetooth/rfcomm_link.h"

#include "platform/async.h"
#include "platform/errors.h"

#include <QBluetoothAddress>
#include <QBluetoothLocalDevice>
#include <QBluetoothSocket>
#include <QBluetoothUuid>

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
    // Declared before the socket, so that the socket, and its connections to it, go first.
    Event done;
    QString failure;
    auto socket = std::make_unique<QBluetoothSocket>(QBluetoothServiceInfo::RfcommProtocol);
    QObject::connect(socket.get(), &QBluetoothSocket::connected, socket.get(), [&done] { done.set(); });
    QObject::connect(socket.get(), &QBluetoothSocket::errorOccurred, socket.get(), [&done, &failure, s = socket.get()] {
        failure = s->errorString();
        done.set();
    });
    socket->connectToService(device, QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
    // A task that ends meanwhile resumes here with TaskEnded: the socket is aborted with it.
    co_await done;
    if (socket->state() != QBluetoothSocket::SocketState::ConnectedState) {
        if (failure.isEmpty())
            failure = QStringLiteral("conexão não estabelecida");
        throw ConnectionError(QStringLiteral("Bluetooth: ") + failure);
    }
    QObject::disconnect(socket.get(), nullptr, socket.get(), nullptr);
    co_return std::make_unique<RfcommLink>(std::move(socket));
}

} // namespace platform
