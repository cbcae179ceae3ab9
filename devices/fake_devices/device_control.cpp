#include "fake_devices/device_control.h"

#include <QLocalSocket>

namespace fake_devices {

namespace {

// A command line is short; a peer sending more without a line break is not a controller.
constexpr qsizetype kMaxLine = 256;

// Ends a peer that is not a controller: nothing more it sent is read.
void refuse(QLocalSocket *client, const QByteArray &answer)
{
    QObject::disconnect(client, &QLocalSocket::readyRead, nullptr, nullptr);
    client->readAll();
    client->write(answer);
    client->disconnectFromServer();
}

} // namespace

QString selectedName()
{
    return qEnvironmentVariable(kVariable).trimmed();
}

QString socketName(const QString &name, const QString &device)
{
    return name + QLatin1Char('-') + device;
}

ControlServer::ControlServer(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *client = m_server.nextPendingConnection())
            serve(client);
    });
}

bool ControlServer::listen(const QString &socket)
{
    QLocalServer::removeServer(socket);
    return m_server.listen(socket);
}

void ControlServer::serve(QLocalSocket *client)
{
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    if (m_clients >= kMaxClients) {
        refuse(client, "erro: conexões demais\n");
        return;
    }
    ++m_clients;
    connect(client, &QLocalSocket::disconnected, this, [this] { --m_clients; });
    connect(client, &QLocalSocket::readyRead, client, [this, client] {
        while (client->canReadLine()) {
            // At most one byte past the longest line and its break: a longer line is refused as a
            // whole, so no part of it runs as a command of its own.
            const QByteArray raw = client->readLine(kMaxLine + 2);
            if (!raw.endsWith('\n') || raw.size() > kMaxLine + 1) {
                refuse(client, "erro: linha longa demais\n");
                return;
            }
            const QString line = QString::fromUtf8(raw).trimmed();
            const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QString answer = words.isEmpty() ? QStringLiteral("erro: comando vazio") : m_handler(words);
            client->write(answer.toUtf8() + '\n');
        }
        if (client->bytesAvailable() > kMaxLine)
            refuse(client, "erro: linha longa demais\n");
    });
}

} // namespace fake_devices
