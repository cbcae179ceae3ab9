#include "methodchannel.h"

#include <engine/standardcodec.h>

#include <QCoreApplication>
#include <QDebug>
#include <coroutine>

namespace engine {

// ---- MethodReply ----------------------------------------------------------------------------

struct MethodReply::State
{
    BinaryMessenger::Reply reply;
    bool answered = false;

    ~State()
    {
        if (!answered && reply)
            reply(QByteArray()); // a dropped call reads as not-implemented
    }
};

MethodReply::MethodReply(BinaryMessenger::Reply reply) : m_state(std::make_shared<State>())
{
    m_state->reply = std::move(reply);
}

void MethodReply::send(const MethodResult &result) const
{
    if (m_state->answered) {
        qWarning("[MethodChannel] a call was answered twice; the second answer is dropped");
        return;
    }
    m_state->answered = true;
    if (m_state->reply)
        m_state->reply(StandardCodec::encodeReply(result));
}

void MethodReply::success(const Value &value) const
{
    send(MethodResult::success(value));
}

void MethodReply::error(const QString &code, const std::optional<QString> &message,
                        const Value &details) const
{
    send(MethodResult::error(code, message, details));
}

void MethodReply::notImplemented() const
{
    send(MethodResult::notImplemented());
}

bool MethodReply::isAnswered() const
{
    return m_state->answered;
}

// ---- MethodChannel --------------------------------------------------------------------------

namespace {

// Suspends the calling coroutine until the messenger delivers the reply. A messenger that answers
// at once, inside send(), does not suspend it at all. A messenger that drops the reply without
// calling it (its engine shut down with the call still queued or unanswered) resumes the caller
// too, on a later turn of the event loop, with the call marked as lost: otherwise the caller's
// coroutine frame would wait, and leak, for good.
class ReplyAwaiter
{
public:
    ReplyAwaiter(BinaryMessenger *messenger, QString channel, QByteArray message)
        : m_messenger(messenger), m_channel(std::move(channel)), m_message(std::move(message)),
          m_state(std::make_shared<State>())
    {
    }

    bool await_ready() const noexcept { return false; }

    bool await_suspend(std::coroutine_handle<> caller)
    {
        m_state->caller = caller;
        auto hook = std::make_shared<DropHook>(m_state);
        m_messenger->send(m_channel, m_message, [hook](const QByteArray &reply) {
            State &state = *hook->state;
            if (state.done)
                return;
            state.done = true;
            state.reply = reply;
            if (state.suspended)
                state.caller.resume();
        });
        if (m_state->done)
            return false;
        m_state->suspended = true;
        return true;
    }

    // The reply, or none when the messenger dropped the call.
    std::optional<QByteArray> await_resume()
    {
        if (m_state->lost)
            return std::nullopt;
        return m_state->reply;
    }

private:
    struct State
    {
        std::coroutine_handle<> caller;
        QByteArray reply;
        bool done = false;
        bool suspended = false;
        bool lost = false;
    };

    // Lives as long as the messenger keeps the reply callback; its end without a reply is the
    // sign that the call will never be answered.
    struct DropHook
    {
        std::shared_ptr<State> state;
        explicit DropHook(std::shared_ptr<State> s) : state(std::move(s)) {}
        ~DropHook()
        {
            if (state->done)
                return;
            state->done = true;
            state->lost = true;
            if (!state->suspended)
                return; // dropped inside send(): await_suspend sees done and does not suspend
            // Not from here: this runs inside the messenger's teardown.
            std::shared_ptr<State> s = state;
            if (QCoreApplication *app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, [s] { s->caller.resume(); }, Qt::QueuedConnection);
            else
                s->caller.resume();
        }
    };

    BinaryMessenger *m_messenger;
    QString m_channel;
    QByteArray m_message;
    std::shared_ptr<State> m_state;
};

} // namespace

MethodChannel::MethodChannel(BinaryMessenger *messenger, const QString &name)
    : m_messenger(messenger), m_name(name)
{
}

QCoro::Task<MethodResult> MethodChannel::invokeMethod(QString method, Value arguments)
{
    if (!m_messenger)
        co_return MethodResult::notImplemented();
    // Nothing of the channel is touched after the suspension: it may be gone by then. The awaiter
    // is a named local because GCC 12 mishandles temporaries inside a co_await expression.
    const QByteArray message = StandardCodec::encodeMethodCall(MethodCall{std::move(method), std::move(arguments)});
    ReplyAwaiter awaiter(m_messenger, m_name, message);
    const std::optional<QByteArray> reply = co_await awaiter;
    if (!reply)
        co_return MethodResult::channelClosed();
    co_return StandardCodec::decodeReply(*reply);
}

void MethodChannel::setMethodCallHandler(Handler handler)
{
    if (!m_messenger)
        return;
    if (!handler) {
        m_messenger->setMessageHandler(m_name, {});
        return;
    }
    m_messenger->setMessageHandler(
        m_name, [name = m_name, handler = std::move(handler)](const QByteArray &message,
                                                              BinaryMessenger::Reply reply) {
            MethodReply answer(std::move(reply));
            QString why;
            const std::optional<MethodCall> call = StandardCodec::decodeMethodCall(message, &why);
            if (!call) {
                qWarning().noquote() << "[MethodChannel]" << name << "malformed call:" << why;
                answer.error(MalformedCallCode, why);
                return;
            }
            handler(*call, answer);
        });
}

} // namespace engine
