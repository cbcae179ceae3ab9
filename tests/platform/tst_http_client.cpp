// The HTTP client against a raw local server, so the exact bytes of each answer are under the
// test's control.

#include "platform/errors.h"
#include "platform/guarded_zone.h"
#include "platform/async.h"
#include "platform/http_client.h"
#include "platform/manual_clock.h"

#include <QCoroTask>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace platform;

namespace {

class RawServer : public QObject
{
public:
    RawServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_received += socket->readAll();
                    if (!m_received.contains("\r\n\r\n"))
                        return;
                    ++m_requests;
                    if (m_answer.isEmpty())
                        return; // never answers
                    socket->write(m_answer);
                    socket->disconnectFromHost();
                });
            }
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(m_server.serverPort())); }
    void answer(int status, const QByteArray &contentType, const QByteArray &body)
    {
        m_answer = "HTTP/1.1 " + QByteArray::number(status) + " X\r\n";
        if (!contentType.isEmpty())
            m_answer += "Content-Type: " + contentType + "\r\n";
        m_answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }
    void neverAnswer() { m_answer.clear(); }
    int requests() const { return m_requests; }
    const QByteArray &received() const { return m_received; }

private:
    QTcpServer m_server;
    QByteArray m_answer;
    QByteArray m_received;
    int m_requests = 0;
};

} // namespace

class TestHttpClient : public QObject
{
    Q_OBJECT

private slots:
    void bodyIsDecodedByItsCharset_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        const QByteArray utf8 = QStringLiteral("Pão").toUtf8();
        QTest::newRow("utf-8 named") << QByteArray("application/json; charset=utf-8") << utf8 << QStringLiteral("Pão");
        QTest::newRow("quoted charset") << QByteArray("text/html; charset=\"UTF-8\"") << utf8 << QStringLiteral("Pão");
        QTest::newRow("no charset is latin-1") << QByteArray("application/json") << utf8 << QString::fromLatin1(utf8);
        QTest::newRow("no content type") << QByteArray() << QByteArray("P\xe3o") << QStringLiteral("Pão");
        QTest::newRow("unknown charset is latin-1") << QByteArray("text/plain; charset=x-nada") << QByteArray("P\xe3o")
                                                    << QStringLiteral("Pão");
    }

    void bodyIsDecodedByItsCharset()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        RawServer server;
        server.answer(200, contentType, body);
        HttpClient client;
        const HttpResponse response = platform::waitFor(client.get(server.url(), {}));
        QCOMPARE(response.status, 200);
        QCOMPARE(response.text(), text);
    }

    void errorStatusIsStillAResponse()
    {
        RawServer server;
        server.answer(500, "text/html", "<html>Erro interno</html>");
        HttpClient client;
        const HttpResponse response = platform::waitFor(client.get(server.url(), {}));
        QCOMPARE(response.status, 500);
        QCOMPARE(response.body, QByteArray("<html>Erro interno</html>"));
    }

    void postSendsHeadersBodyAndContentType()
    {
        RawServer server;
        server.answer(200, "application/json", R"({"result":["777"]})");
        HttpClient client;
        platform::waitFor(client.post(server.url(), {{"authorization", "Basic abc"}}, R"({"a":"1"})", "text/plain; charset=utf-8"));
        QVERIFY(server.received().toLower().contains("authorization: basic abc"));
        QVERIFY(server.received().toLower().contains("content-type: text/plain; charset=utf-8"));
        QVERIFY(server.received().endsWith(R"({"a":"1"})"));
    }

    void refusedConnectionIsAConnectionError()
    {
        quint16 port;
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            port = probe.serverPort();
        }
        HttpClient client;
        QVERIFY_THROWS_EXCEPTION(ConnectionError,
                                 platform::waitFor(client.get(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)), {})));
    }

    void silentServerTimesOutOnTheAppClock()
    {
        ManualClock clock;
        Clock::setInstance(&clock);
        RawServer server;
        server.neverAnswer();
        HttpClient client;
        bool timedOut = false;
        auto run = [&]() -> QCoro::Task<> {
            try {
                co_await client.get(server.url(), {}, 4000);
            } catch (const TimeoutError &) {
                timedOut = true;
            }
        };
        auto task = run();
        QTRY_COMPARE(server.requests(), 1);
        clock.advance(3999);
        QVERIFY(!timedOut);
        clock.advance(1);
        QTRY_VERIFY(timedOut);
        Clock::setInstance(nullptr);
    }

    // Abandoned requests that kept their connections would leave every later request to the host
    // queued behind them: expired ones must be aborted.
    void expiredRequestsFreeTheirConnections()
    {
        ManualClock clock;
        Clock::setInstance(&clock);
        RawServer server;
        server.neverAnswer();
        HttpClient client;
        int timedOut = 0;
        auto run = [](HttpClient &client, QUrl url, int &timedOut) -> QCoro::Task<> {
            try {
                co_await client.get(url, {}, 4000);
            } catch (const TimeoutError &) {
                ++timedOut;
            }
        };
        std::vector<QCoro::Task<>> hung;
        for (int i = 0; i < 3 * HttpClient::kLanes * 6; ++i)
            hung.push_back(run(client, server.url(), timedOut));
        // None waits in a manager's queue: more managers open as the six connections of each fill.
        QTRY_COMPARE(server.requests(), 3 * HttpClient::kLanes * 6);
        clock.advance(4000);
        QTRY_COMPARE(timedOut, 3 * HttpClient::kLanes * 6);
        server.answer(200, "application/json", "[]");
        const HttpResponse response = platform::waitFor(client.get(server.url(), {}));
        QCOMPARE(response.body, QByteArray("[]"));
        Clock::setInstance(nullptr);
    }

    // Requests with no time-out whose waiters live on, hung on a silent server: however many,
    // the next request reaches the server once it answers again.
    void hungRequestsNeverStarveTheNext()
    {
        RawServer server;
        server.neverAnswer();
        HttpClient client;
        const int hungCount = 4 * HttpClient::kLanes * HttpClient::kConnectionsPerLane;
        auto run = [](HttpClient &client, QUrl url) -> QCoro::Task<> {
            try {
                co_await client.get(url, {});
            } catch (const std::exception &) {
            }
        };
        auto waiters = std::make_unique<QObject>();
        for (int i = 0; i < hungCount; ++i)
            spawn(waiters.get(), [&] { return run(client, server.url()); });
        QTRY_COMPARE(server.requests(), hungCount);
        server.answer(200, "application/json", "[1]");
        const HttpResponse response = platform::waitFor(client.get(server.url(), {}));
        QCOMPARE(response.body, QByteArray("[1]"));
        QCOMPARE(client.inFlight(), hungCount);
        waiters.reset();
        QTRY_COMPARE(client.inFlight(), 0);
    }

    // A request whose task ended (its owner went) is aborted at once, and its task hears nothing.
    void endedTasksAbortTheirRequests()
    {
        RawServer server;
        server.neverAnswer();
        HttpClient client;
        int after = 0;
        auto run = [](HttpClient &client, QUrl url, int &after) -> QCoro::Task<> {
            try {
                co_await client.get(url, {});
            } catch (const std::exception &) {
            }
            ++after;
        };
        std::vector<std::unique_ptr<QObject>> owners;
        for (int i = 0; i < 20; ++i) {
            owners.push_back(std::make_unique<QObject>());
            spawn(owners.back().get(), [&] { return run(client, server.url(), after); });
        }
        QTRY_COMPARE(server.requests(), 20);
        QCOMPARE(client.inFlight(), 20);
        owners.clear();
        QTRY_COMPARE(client.inFlight(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(after, 0);
        server.answer(200, "application/json", "[]");
        QCOMPARE(platform::waitFor(client.get(server.url(), {})).body, QByteArray("[]"));
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
