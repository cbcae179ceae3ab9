#pragma once
// The control end of a fake device: a local socket that takes one command a line ("tap 04A1B2",
// "finger 1") and answers one line, "ok..." or "erro: ...". Only the user running the program can
// connect: a finger sent here authorises item removals like a real one.
//
// QUILLO_FAKE_DEVICES=<name> selects the fakes; their sockets are "<name>-nfc" and "<name>-bio".

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace fake_devices {

inline constexpr const char *kVariable = "QUILLO_FAKE_DEVICES";

// The name in QUILLO_FAKE_DEVICES, "" when the fakes are not selected.
QString selectedName();
// The socket of one fake ("nfc", "bio") of `name`.
QString socketName(const QString &name, const QString &device);

class ControlServer : public QObject
{
public:
    // Gets the command's words (never empty) and gives the answer line.
    using Handler = std::function<QString(const QStringList &words)>;

    explicit ControlServer(Handler handler, QObject *parent = nullptr);

    // Controllers connected at once; more are turned away.
    static constexpr int kMaxClients = 8;

    // Listens on `socket`, replacing a stale socket of an earlier run. False, with the reason in
    // errorString(), when it cannot.
    bool listen(const QString &socket);
    QString errorString() const { return m_server.errorString(); }
    QString fullServerName() const { return m_server.fullServerName(); }

private:
    void serve(QLocalSocket *client);

    Handler m_handler;
    QLocalServer m_server;
    int m_clients = 0;
};

} // namespace fake_devices
