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

// The most connections the client holds at once.
constexpr int kBound = HttpClient::kLanes * HttpClient::kConnectionsPerLane;

QCoro::Task<> swallow(QCoro::Task<HttpResponse> request)
{
    try {
        co_await std::move(request);
    } catch (const std::exception &) {
    }
}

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
    // queued behind them: expired ones must be aborted, those sent and those still waiting for a
    // connection alike.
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
        for (int i = 0; i < 3 * kBound; ++i)
            hung.push_back(run(client, server.url(), timedOut));
        // The rest wait for a connection, and their time runs while they wait.
        QTRY_COMPARE(server.requests(), kBound);
        QCOMPARE(client.waiting(), 2 * kBound);
        clock.advance(3999);
        QCoreApplication::processEvents();
        QCOMPARE(timedOut, 0);
        clock.advance(1);
        QTRY_COMPARE(timedOut, 3 * kBound);
        QCOMPARE(client.inFlight(), 0);
        QCOMPARE(server.requests(), kBound);
        server.answer(200, "application/json", "[]");
        const HttpResponse response = platform::waitFor(client.get(server.url(), {}));
        QCOMPARE(response.body, QByteArray("[]"));
        QCOMPARE(server.requests(), kBound + 1);
        Clock::setInstance(nullptr);
    }

    // Requests with no time-out, hung on a silent server, whose screens went one after another:
    // however many there were, once the server answers again the next request reaches it.
    void hungRequestsNeverStarveTheNext()
    {
        RawServer server;
        server.neverAnswer();
        HttpClient client;
        const int hungCount = 4 * kBound;
        for (int i = 0; i < hungCount; ++i) {
            auto screen = std::make_unique<QObject>();
            spawnForScreen(screen.get(), [&] { return swallow(client.get(server.url(), {})); });
            QTRY_COMPARE(server.requests(), i + 1);
        }
        QTRY_COMPARE(client.inFlight(), 0);
        server.answer(200, "application/json", "[1]");
        const HttpResponse response = platform::waitFor(client.get(server.url(), {}));
        QCOMPARE(response.body, QByteArray("[1]"));
        QCOMPARE(server.requests(), hungCount + 1);
    }

    // Past the bound, requests whose waiters live on wait in turn, not failed, and leave on the
    // first connection freed, whichever manager frees it.
    void requestsBeyondTheBoundWaitTheirTurn()
    {
        RawServer server;
        server.neverAnswer();
        HttpClient client;
        const int extra = kBound + 3;
        int answered = 0;
        int failed = 0;
        auto run = [](HttpClient &client, QUrl url, int &answered, int &failed) -> QCoro::Task<> {
            try {
                co_await client.get(url, {});
                ++answered;
            } catch (const std::exception &) {
                ++failed;
            }
        };
        std::vector<std::unique_ptr<QObject>> owners;
        for (int i = 0; i < kBound + extra; ++i) {
            owners.push_back(std::make_unique<QObject>());
            QUrl url = server.url();
            url.setQuery(QStringLiteral("n=%1").arg(i));
            spawnForScreen(owners.back().get(), [&, url] { return run(client, url, answered, failed); });
        }
        QTRY_COMPARE(server.requests(), kBound);
        QCOMPARE(client.waiting(), extra);
        QCOMPARE(client.inFlight(), kBound + extra);
        QTest::qWait(50);
        QCOMPARE(server.requests(), kBound);

        // Requests are spread over the managers in turn: these four held connections of the first
        // one, and the first four waiting go out on them, in the order they were asked.
        for (int i = 0; i < 4; ++i)
            owners[std::size_t(i * HttpClient::kLanes)].reset();
        QTRY_COMPARE(server.requests(), kBound + 4);
        for (int i = kBound; i < kBound + 4; ++i)
            QVERIFY2(server.received().contains("GET /x?n=" + QByteArray::number(i) + " "), qPrintable(QString::number(i)));
        QTest::qWait(50);
        QCOMPARE(server.requests(), kBound + 4);
        QCOMPARE(client.waiting(), extra - 4);

        // The owner of a waiting request goes: it leaves the queue and takes no connection.
        owners.back().reset();
        QTRY_COMPARE(client.waiting(), extra - 5);
        // The server answers again and the hung ones go: every request still waiting is answered.
        server.answer(200, "application/json", "[]");
        for (int i = 0; i < kBound; ++i)
            owners[std::size_t(i)].reset();
        QTRY_COMPARE(answered, extra - 5);
        QCOMPARE(server.requests(), kBound + extra - 1);
        QVERIFY(!server.received().contains("GET /x?n=" + QByteArray::number(kBound + extra - 1) + " "));
        for (auto &owner : owners)
            owner.reset();
        QCOMPARE(failed, 0);
        QTRY_COMPARE(client.inFlight(), 0);
        QCOMPARE(platform::waitFor(client.get(server.url(), {})).body, QByteArray("[]"));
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
        // Sent ones and, past the bound, ones still waiting for a connection.
        const int count = kBound + 2;
        std::vector<std::unique_ptr<QObject>> owners;
        for (int i = 0; i < count; ++i) {
            owners.push_back(std::make_unique<QObject>());
            spawnForScreen(owners.back().get(), [&] { return run(client, server.url(), after); });
        }
        QTRY_COMPARE(server.requests(), kBound);
        QCOMPARE(client.inFlight(), count);
        owners.clear();
        QTRY_COMPARE(client.inFlight(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(after, 0);
        QCOMPARE(server.requests(), kBound);
        server.answer(200, "application/json", "[]");
        QCOMPARE(platform::waitFor(client.get(server.url(), {})).body, QByteArray("[]"));
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
