#pragma once

#include <jsonread.h>

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// A misbehaviour of the simulator for one store function (or "*" for all of them).
struct StoreSimFault
{
    int delayMs = 0;                       // answer this much later
    std::optional<int> status{};             // answer this status and `body` in place of the store's answer
    std::optional<QByteArray> body{};
    std::optional<QByteArray> contentType{}; // answer with this content type ("" sends none)
    bool hang = false;                     // never answer
    bool drop = false;                     // close the connection without an answer
    bool dropMidBody = false;              // send the head and half the body, then close
    bool dropAfterApply = false;           // run the function, then close without an answer
    std::optional<int> failAtRow{};          // a catalogue write applies the rows before this one, then fails
};

// What came back for one request sent through the fixture.
struct StoreSimReply
{
    int status = 0; // 0 when no HTTP answer came
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray contentType;
    QByteArray body;
};

// Runs a store simulator of its own for a test: started on a free port, stopped when the
// fixture goes. Every helper waits synchronously for the simulator's answer.
class StoreSimFixture
{
    Q_DISABLE_COPY_MOVE(StoreSimFixture)
public:
    // `arguments` go to the simulator as they are (--seed, --credentials, --clock-offset-ms...).
    explicit StoreSimFixture(QStringList arguments = {});
    ~StoreSimFixture();

    bool start();
    void stop();
    bool isRunning() const;

    quint16 port() const { return m_port; }
    QString address() const;    // "127.0.0.1:PORT", as the terminal's configuration holds it
    QUrl baseUrl() const;       // "http://127.0.0.1:PORT"
    QByteArray authorization() const; // the "authorization" value the simulator accepts

    // Control interface.
    bool setFault(const QString &function, const StoreSimFault &fault);
    bool clearFaults();
    storesim::Json requests();      // the log of store requests received, oldest first
    storesim::Json kitchenPrints(); // the kitchen prints received, oldest first
    storesim::Json printRouting();  // the print-routing rows as the store holds them now
    bool reset();                   // back to the seed; faults, log and prints cleared

    // Plain requests, for tests of the simulator itself. `path` is appended to baseUrl() and
    // may hold blanks, which go out percent-encoded.
    StoreSimReply get(const QString &path, bool withAuthorization = true);
    StoreSimReply post(const QString &path, const QByteArray &body, bool withAuthorization = true);
    StoreSimReply send(const QByteArray &method, const QString &path, const QByteArray &body,
                       bool withAuthorization);
    // The same request without waiting: the caller owns the reply (for hung or late answers).
    QNetworkReply *sendAsync(const QByteArray &method, const QString &path, const QByteArray &body,
                             bool withAuthorization = true);

    // The arguments of a simulator with the large store (50,000 products, 500 open comandas),
    // written into `folder` first; empty when it could not be written.
    static QStringList largeStoreArguments(const QString &folder);

    // Points a terminal at this simulator: writes "infoReg.json" into `documentsDir`.
    bool writeInfoReg(const QString &documentsDir, const QString &cnpj = QStringLiteral("12345678000190"),
                      const QString &banco = QStringLiteral("T")) const;
    static bool writeInfoReg(const QString &documentsDir, const QString &address, const QString &cnpj,
                             const QString &banco);

private:
    StoreSimReply wait(QNetworkReply *reply);
    storesim::Json controlList(const QString &what);

    QStringList m_arguments;
    QString m_credentials = QStringLiteral("gaskrumo:velpintu");
    QProcess m_process;
    QNetworkAccessManager m_network;
    quint16 m_port = 0;
};
