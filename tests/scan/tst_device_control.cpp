// The control socket of the fake devices: what a line too long does, and how many controllers it
// takes at once.

#include <fake_devices/device_control.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QtTest>
#include <memory>
#include <vector>

using fake_devices::ControlServer;

// Each test gets a fresh ControlServer on a name unique to this process. Its handler records every
// command it is given and always answers "ok", so any other answer comes from the server itself.
class TestDeviceControl : public QObject
{
    Q_OBJECT

    QString m_socket;
    // Each command the server passed to the handler, as its words joined by single spaces. It is
    // cleared in init, so a test sees only its own commands.
    QStringList m_commands;
    std::unique_ptr<ControlServer> m_server;

    // Sends `bytes` and gives the answer lines that came before the server went quiet.
    static QStringList exchange(QLocalSocket &socket, const QByteArray &bytes, int lines)
    {
        socket.write(bytes);
        QStringList answers;
        // There are at most 500 rounds of short waits. The loop stops early once `lines` answers
        // have arrived or the server has dropped the socket. The server runs in this same thread,
        // so without processEvents it would never read the bytes or write its answer.
        for (int i = 0; i < 500 && answers.size() < lines; ++i) {
            socket.waitForBytesWritten(1);
            QCoreApplication::processEvents();
            socket.waitForReadyRead(1);
            while (socket.canReadLine())
                answers << QString::fromUtf8(socket.readLine()).trimmed();
            // The server closed the connection. Answers read before that are still returned.
            if (socket.state() == QLocalSocket::UnconnectedState)
                break;
        }
        return answers;
    }

private slots:
    void init()
    {
        m_commands.clear();
        // The process id in the name keeps two test runs at once from using the same local socket.
        m_socket = QStringLiteral("quillo-control-test-%1").arg(QCoreApplication::applicationPid());
        // The server hands over the line already split into words.
        m_server = std::make_unique<ControlServer>([this](const QStringList &words) {
            m_commands << words.join(QLatin1Char(' '));
            return QStringLiteral("ok");
        });
        QVERIFY(m_server->listen(m_socket));
    }
    // The old server is destroyed before the next init listens on the same name again.
    void cleanup() { m_server.reset(); }

    void longLineIsRefusedWhole_data()
    {
        QTest::addColumn<int>("padding");
        // The padding leaves room for the 4 bytes of "tap ", without the newline. For example, 257
        // - 4 = 253 'A's makes a 257-byte line, one more than the line that
        // lineOfTheLongestLengthRuns accepts.
        QTest::newRow("257 bytes") << 257 - 4;
        QTest::newRow("300 bytes") << 300 - 4;
        QTest::newRow("600 bytes") << 600 - 4;
    }

    // The tail of a long line must not run as a command of its own.
    void longLineIsRefusedWhole()
    {
        QFETCH(int, padding);
        QLocalSocket socket;
        socket.connectToServer(m_socket);
        QVERIFY(socket.waitForConnected(1000));
        const QByteArray line = "tap " + QByteArray(padding, 'A') + '\n';
        // The test waits for two answers. A tail run as a separate command would show up here as a
        // second answer.
        const QStringList answers = exchange(socket, line, 2);
        QCOMPARE(answers, QStringList{QStringLiteral("erro: linha longa demais")});
        QCOMPARE(m_commands, QStringList());
    }

    void lineOfTheLongestLengthRuns()
    {
        QLocalSocket socket;
        socket.connectToServer(m_socket);
        QVERIFY(socket.waitForConnected(1000));
        // 4 + 252 = 256 bytes before the newline.
        const QByteArray line = "tap " + QByteArray(256 - 4, 'A');
        // Both lines go out in one write, so the short command that follows the longest line must
        // still be split out and run on its own.
        QCOMPARE(exchange(socket, line + "\ntap 04A1\n", 2), (QStringList{QStringLiteral("ok"), QStringLiteral("ok")}));
        QCOMPARE(m_commands.size(), 2);
        QCOMPARE(m_commands[1], QStringLiteral("tap 04A1"));
    }

    void controllersAreCapped()
    {
        std::vector<std::unique_ptr<QLocalSocket>> held;
        // Each held controller is confirmed by a served command, so the server has really taken it
        // on before the next one connects.
        for (int i = 0; i < ControlServer::kMaxClients; ++i) {
            held.push_back(std::make_unique<QLocalSocket>());
            held.back()->connectToServer(m_socket);
            QVERIFY(held.back()->waitForConnected(1000));
            QCOMPARE(exchange(*held.back(), "tap 01\n", 1), QStringList{QStringLiteral("ok")});
        }
        QLocalSocket extra;
        extra.connectToServer(m_socket);
        // The extra connection itself succeeds. The refusal comes back only as an answer line.
        QVERIFY(extra.waitForConnected(1000));
        QCOMPARE(exchange(extra, "tap 02\n", 1), QStringList{QStringLiteral("erro: conexões demais")});
        // The extra controller's "tap 02" never reached the handler.
        QCOMPARE(m_commands.size(), ControlServer::kMaxClients);
        // One controller gone frees its place.
        held.front()->disconnectFromServer();
        held.erase(held.begin());
        // The server notices the dropped controller asynchronously, so each attempt uses a new
        // socket and the attempts repeat for up to 5 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QLocalSocket again;
                again.connectToServer(m_socket);
                return again.waitForConnected(100) && exchange(again, "tap 03\n", 1) == QStringList{QStringLiteral("ok")};
            }(),
            5000);
    }
};

QTEST_GUILESS_MAIN(TestDeviceControl)
#include "tst_device_control.moc"
