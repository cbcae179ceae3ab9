#include "inprocessmessenger.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <exception>

namespace engine {

namespace {

// Runs code of the other side; an exception must not unwind into the event loop.
template<typename Function>
void guarded(const char *what, Function &&function)
{
    try {
        function();
    } catch (const std::exception &exception) {
        qWarning("[Messenger] %s threw: %s", what, exception.what());
    } catch (...) {
        qWarning("[Messenger] %s threw", what);
    }
}

// Answers a delivered message exactly once: the first answer wins, and a handler that drops its
// reply unanswered yields the empty (not-implemented) reply.
struct PendingReply
{
    std::function<void(const QByteArray &)> deliver;
    bool answered = false;

    void answer(const QByteArray &bytes)
    {
        if (answered) {
            qWarning("[Messenger] a message was answered twice; the second answer is dropped");
            return;
        }
        answered = true;
        deliver(bytes);
    }

    ~PendingReply()
    {
        if (!answered)
            deliver(QByteArray());
    }
};

// Lays out and paints what changed and is waiting for the event loop. A change reaches the screen
// in steps that each wait for a turn of the loop (a layout that grows makes its parent's layout
// wait for the next turn, the windows paint last), so the loop's own order would leave them all
// behind a message delivered now.
void paintWhatChanged()
{
    // Each pass settles one level of nested layouts; deeper than this no screen goes.
    constexpr int kLayoutLevels = 8;
    for (int level = 0; level < kLayoutLevels; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

} // namespace

InProcessMessenger::InProcessMessenger()
    : m_host(std::make_unique<End>()), m_app(std::make_unique<End>())
{
    m_host->setPeer(m_app.get());
    m_app->setPeer(m_host.get());
    // The host answers on the application's thread, and some answers take long (a scale's claim
    // waits up to three seconds) with nothing painted meanwhile: the window shows, at least, what
    // the application had changed when it called.
    m_host->setPaintsFirst(true);
}

InProcessMessenger::~InProcessMessenger() = default;

BinaryMessenger *InProcessMessenger::hostEnd() const
{
    return m_host.get();
}

BinaryMessenger *InProcessMessenger::appEnd() const
{
    return m_app.get();
}

InProcessMessenger::End::~End() = default;

void InProcessMessenger::End::send(const QString &channel, const QByteArray &message, Reply reply)
{
    if (!m_peer) {
        postReply(std::move(reply), QByteArray());
        return;
    }
    QPointer<End> self(this);
    QMetaObject::invokeMethod(
        m_peer.data(),
        [peer = m_peer, channel, message, self, reply = std::move(reply)]() mutable {
            peer->deliver(channel, message, self, std::move(reply));
        },
        Qt::QueuedConnection);
}

void InProcessMessenger::End::setMessageHandler(const QString &channel, Handler handler)
{
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

void InProcessMessenger::End::deliver(const QString &channel, const QByteArray &message,
                                      QPointer<End> sender, Reply reply)
{
    auto pending = std::make_shared<PendingReply>();
    pending->deliver = [sender, reply = std::move(reply)](const QByteArray &bytes) {
        if (sender)
            sender->postReply(reply, bytes);
    };

    // A copy: the handler may replace or remove itself while it runs.
    const Handler handler = m_handlers.value(channel);
    if (!handler)
        return; // `pending` goes away unanswered: not-implemented

    if (m_paintsFirst)
        paintWhatChanged();

    guarded("message handler", [&] {
        handler(message, [pending](const QByteArray &bytes) { pending->answer(bytes); });
    });
}

void InProcessMessenger::End::postReply(Reply reply, const QByteArray &bytes)
{
    if (!reply)
        return;
    QMetaObject::invokeMethod(
        this, [reply = std::move(reply), bytes]() { guarded("reply callback", [&] { reply(bytes); }); },
        Qt::QueuedConnection);
}

} // namespace engine
