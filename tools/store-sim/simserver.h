#pragma once

#include "faults.h"
#include "requestlog.h"
#include "simreply.h"
#include "storestate.h"

#include <QAbstractHttpServer>
#include <QHash>

#include <variant>

class QTcpSocket;

namespace storesim {

struct Route;

// The HTTP side of the simulator: checks the "authorization" header, takes the address apart,
// hands the call to its function's handler, applies the faults a test has set and answers
// the control interface under "/__sim/".
class SimServer : public QAbstractHttpServer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SimServer)
public:
    struct Config
    {
        QByteArray authorization; // the complete expected header value
        QString banco = QStringLiteral("T");
        qint64 clockOffsetMs = 0;
    };

    SimServer(Seed seed, Config config, QObject *parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void handleStoreRequest(const QHttpServerRequest &request, QTcpSocket *socket);
    // The maker's version service: outside the store's conventions (no authorization, no
    // database segment); its faults are set under "torvaversaoapp".
    void handleVersionRequest(const QHttpServerRequest &request, QTcpSocket *socket);
    SimReply handleControl(const QHttpServerRequest &request, const QStringList &segments);
    // Resolves the address to a route and its call; gives an error page when it names none.
    std::variant<SimReply, std::pair<const Route *, SimCall>> resolve(const QHttpServerRequest &request,
                                                                      qint64 receivedMs) const;
    SimReply answer(const Route &route, const SimCall &call);
    // Builds the answers of the cacheable reads for the store as loaded, several at once.
    void prepareAnswers();
    // The answers kept for the catalogue as it is now.
    QHash<QString, SimReply> &keptAnswers() { return m_catalogueChanged ? m_changedAnswers : m_seedAnswers; }
    void deliver(QTcpSocket *socket, qint64 logId, const SimReply &reply, int delayMs);
    void write(QTcpSocket *socket, qint64 logId, const SimReply &reply);
    void writeHalf(QTcpSocket *socket, const SimReply &reply);
    // Settles a request that a hang or drop fault leaves without a reply (hung: kept open; dropped:
    // closed after the fault's delay). False when the request still gets a reply.
    bool withholdsReply(const Fault &fault, QTcpSocket *socket, qint64 logId);
    // Closes the connection `delayMs` from now without an answer.
    void dropLater(QTcpSocket *socket, qint64 logId, int delayMs);
    bool authorized(const QHttpServerRequest &request) const;

    StoreState m_state;
    Config m_config;
    FaultTable m_faults;
    RequestLog m_log;
    // Answers of the cacheable reads (function and arguments as the key). Those of the store as
    // loaded are built before the server listens and outlive every reset, which brings the store
    // back to them: no request waits for its body to be encoded, nor for another's. Once a
    // catalogue write changes what they answer, the answers are built again, on first request,
    // into the second table, which a reset or the next catalogue write drops.
    QHash<QString, SimReply> m_seedAnswers;
    QHash<QString, SimReply> m_changedAnswers;
    bool m_catalogueChanged = false;
};

// The raw address of a request as it arrived: path and query, still percent-encoded.
QByteArray rawPath(const QHttpServerRequest &request);

} // namespace storesim
