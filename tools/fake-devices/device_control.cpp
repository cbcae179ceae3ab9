/*
 * Gives the fake devices a control channel on a local socket. Its name is the selected name (the
 * variable kVariable, trimmed) and the device, joined by a hyphen, and ControlServer listens
 * there. Each line a client sends is split into words and handed to the handler, whose answer goes
 * back as one line. An empty line gets an error, and a client that piles up more than kMaxLine
 * bytes without a line break is told so and disconnected.
 */
#include "device_control.h"

#include <QLocalSocket>

namespace fake_devices {

namespace {

// A command line is short; a peer sending more without a line break is not a controller.
constexpr qsizetype kMaxLine = 256;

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
    // A socket left under the same name by an earlier process would make listen fail, so it is
    // removed first.
    QLocalServer::removeServer(socket);
    return m_server.listen(socket);
}

void ControlServer::serve(QLocalSocket *client)
{
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    connect(client, &QLocalSocket::readyRead, client, [this, client] {
        while (client->canReadLine()) {
            const QString line = QString::fromUtf8(client->readLine(kMaxLine + 1)).trimmed();
            const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QString answer = words.isEmpty() ? QStringLiteral("erro: comando vazio") : m_handler(words);
            client->write(answer.toUtf8() + '\n');
        }
        if (client->bytesAvailable() > kMaxLine) {
            client->write("erro: linha longa demais\n");
            client->disconnectFromServer();
        }
    });
}

} // namespace fake_devices
