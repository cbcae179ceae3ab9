// Writes go out once: a POST whose connection drops before the answer is not sent again by the
// network layer behind the caller's back (the store's writes carry no request id).

#include "platform/async.h"
#include "platform/errors.h"
#include "platform/http_client.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace platform;

namespace {

// Answers GETs (keeping the connection open) and drops the connection of every POST once its
// whole body has arrived, as a server that did the work and lost the answer.
class DroppingServer : public QObject
{
public:
    DroppingServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] { serve(socket, *buffer); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(m_server.serverPort())); }
    int posts() const { return m_posts; }
    const QByteArray &lastBody() const { return m_lastBody; }

private:
    void serve(QTcpSocket *socket, QByteArray &buffer)
    {
        buffer += socket->readAll();
        while (true) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer.left(end).toLower();
            qsizetype length = 0;
            const qsizetype at = head.indexOf("content-length:");
            if (at >= 0)
                length = head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            if (buffer.size() < end + 4 + length)
                return;
            const QByteArray body = buffer.mid(end + 4, length);
            buffer.remove(0, end + 4 + length);
            if (head.startsWith("post")) {
                ++m_posts;
                m_lastBody = body;
                socket->abort();
                return;
            }
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n[]");
        }
    }

    QTcpServer m_server;
    int m_posts = 0;
    QByteArray m_lastBody;
};

} // namespace

class TestHttpWrites : public QObject
{
    Q_OBJECT

private slots:
    void droppedPostIsNotSentAgain_data()
    {
        QTest::addColumn<bool>("keptAlive");
        QTest::newRow("fresh connection") << false;
        QTest::newRow("kept-alive connection") << true;
    }

    void droppedPostIsNotSentAgain()
    {
        QFETCH(bool, keptAlive);
        DroppingServer server;
        HttpClient client;
        // An idle client sends on its first lane: the POST then finds the GET's connection open.
        if (keptAlive)
            QCOMPARE(platform::waitFor(client.get(server.url(), {})).body, QByteArray("[]"));
        QVERIFY_THROWS_EXCEPTION(ConnectionError,
                                 platform::waitFor(client.post(server.url(), {}, R"([{"a":"1"}])", "text/plain; charset=utf-8")));
        // Time for a second sending to arrive, had one been made.
        QTest::qWait(300);
        QCOMPARE(server.posts(), 1);
        QCOMPARE(server.lastBody(), QByteArray(R"([{"a":"1"}])"));
    }
};

QTEST_GUILESS_MAIN(TestHttpWrites)
#include "tst_http_writes.moc"
