#pragma once
// The byte channels of one engine inside one process: a host end and an application end.
// A message sent on one end reaches the handler that the other end registered for its channel.

#include <engine/entry.h>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <memory>

namespace engine {

class InProcessMessenger
{
public:
    InProcessMessenger();
    ~InProcessMessenger();
    Q_DISABLE_COPY_MOVE(InProcessMessenger)

    BinaryMessenger *hostEnd() const;
    BinaryMessenger *appEnd() const;

    class End;

private:
    std::unique_ptr<End> m_host;
    std::unique_ptr<End> m_app;
};

// One end. Delivery and replies are always queued on the event loop, never run inside send(), so
// a handler never runs re-entrantly inside the code that sent to it. Whatever is still queued
// for an end when it is destroyed is dropped.
class InProcessMessenger::End : public QObject, public BinaryMessenger
{
public:
    End() = default;
    ~End() override;

    void setPeer(End *peer) { m_peer = peer; }
    // Lays out and paints the application's pending changes before each message it delivers to
    // a handler: for the end whose handlers may hold the thread.
    void setPaintsFirst(bool paintsFirst) { m_paintsFirst = paintsFirst; }

    void send(const QString &channel, const QByteArray &message, Reply reply) override;
    void setMessageHandler(const QString &channel, Handler handler) override;

private:
    void deliver(const QString &channel, const QByteArray &message, QPointer<End> sender,
                 Reply reply);
    void postReply(Reply reply, const QByteArray &bytes);

    QPointer<End> m_peer;
    QHash<QString, Handler> m_handlers;
    bool m_paintsFirst = false;
};

} // namespace engine
