#pragma once
// A named method channel over one end of an engine's messenger. Calls and replies cross as bytes
// of the standard codec, also inside one process.

#include <engine/entry.h>
#include <engine/methodcall.h>
#include <engine/methodresult.h>
#include <engine/value.h>

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace engine {

// The answer to one incoming call. Copies share one answer: the first of success(), error() or
// notImplemented() is sent, later ones are ignored with a warning, and when the last copy goes
// away unanswered the caller gets not-implemented.
class MethodReply
{
public:
    explicit MethodReply(BinaryMessenger::Reply reply);

    void success(const Value &value = {}) const;
    void error(const QString &code, const std::optional<QString> &message = {},
               const Value &details = {}) const;
    void notImplemented() const;
    void send(const MethodResult &result) const;

    bool isAnswered() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

class MethodChannel
{
public:
    using Handler = std::function<void(const MethodCall &call, MethodReply reply)>;

    // The messenger must outlive the channel's calls; the channel itself may go away at any time
    // (an installed handler stays with the messenger, a pending call still completes).
    MethodChannel(BinaryMessenger *messenger, const QString &name);

    const QString &name() const { return m_name; }
    BinaryMessenger *messenger() const { return m_messenger; }

    // Sends the call and completes with the reply. When the other end has no handler for this
    // channel the result is not-implemented; when the reply does not decode it is
    // MethodResult::malformedReply. If the engine shuts down first (the call is dropped unanswered)
    // it completes, on a later turn of the event loop, with MethodResult::channelClosed().
    QCoro::Task<MethodResult> invokeMethod(QString method, Value arguments = {});

    // Installs the handler for calls arriving on this channel; an empty handler removes it.
    // A call whose bytes do not decode is answered with an error and never reaches the handler.
    void setMethodCallHandler(Handler handler);

    // The error code of the reply to a call that could not be decoded.
    static inline const QString MalformedCallCode = QStringLiteral("malformed_call");

private:
    BinaryMessenger *m_messenger;
    QString m_name;
};

} // namespace engine
