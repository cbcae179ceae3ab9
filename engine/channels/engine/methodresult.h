#pragma once

#include <engine/value.h>

#include <QString>
#include <optional>

namespace engine {

// The outcome of a method call as the caller sees it: a value, an error, or not-implemented.
// A reply that cannot be decoded is an error under the code MalformedReplyCode, so callers that
// treat every error alike need no extra case.
class MethodResult
{
public:
    enum class Kind { Success, Error, NotImplemented };

    static inline const QString MalformedReplyCode = QStringLiteral("malformed_reply");
    // The call was never answered: its engine shut down first.
    static inline const QString ChannelClosedCode = QStringLiteral("channel_closed");

    MethodResult() = default; // not-implemented
    static MethodResult success(const Value &value = {});
    static MethodResult error(const QString &code, const std::optional<QString> &message = {},
                              const Value &details = {});
    static MethodResult notImplemented();
    static MethodResult malformedReply(const QString &why);
    static MethodResult channelClosed();

    Kind kind() const { return m_kind; }
    bool isSuccess() const { return m_kind == Kind::Success; }
    bool isError() const { return m_kind == Kind::Error; }
    bool isNotImplemented() const { return m_kind == Kind::NotImplemented; }
    bool isMalformedReply() const { return isError() && m_code == MalformedReplyCode; }
    bool isChannelClosed() const { return isError() && m_code == ChannelClosedCode; }

    // The success value (null for the other kinds).
    const Value &value() const { return m_value; }
    // The error's parts (empty for the other kinds).
    const QString &errorCode() const { return m_code; }
    const std::optional<QString> &errorMessage() const { return m_message; }
    const Value &errorDetails() const { return m_details; }

    friend bool operator==(const MethodResult &a, const MethodResult &b) = default;

private:
    Kind m_kind = Kind::NotImplemented;
    Value m_value;
    QString m_code;
    std::optional<QString> m_message;
    Value m_details;
};

} // namespace engine
