#pragma once
// Failure kinds of the application. Every failure that the start-up screen has to explain is one of
// these, so that it can tell a time-out from a lost connection from an unreadable answer.

#include <QString>
#include <exception>

namespace platform {

// Thrown at the awaits of a task whose owner is gone (platform/async.h): no failure, the end of
// the task. Deliberately not a std::exception, so that a `catch (const std::exception &)` never
// takes it for a failure to show; a `catch (...)` in a coroutine that does not rethrow must let it
// pass first (`catch (const TaskEnded &) { throw; }`), or the code after it runs for a screen
// that is gone.
struct TaskEnded
{
};

class AppError : public std::exception
{
public:
    explicit AppError(QString message);
    ~AppError() override;

    const QString &message() const { return m_message; }
    // Where the error was raised, as far as the platform can say; may be empty.
    const QString &trace() const { return m_trace; }

    // The error's text form as shown in technical details. A plain failure reads
    // "Exception: <message>"; the kinds below give their own form.
    virtual QString toString() const;
    virtual QString typeName() const { return QStringLiteral("AppError"); }

    const char *what() const noexcept override;

private:
    QString m_message;
    QString m_trace;
    mutable QByteArray m_what;
};

// A wait that ran out: a step's time-out or a request's.
class TimeoutError : public AppError
{
public:
    using AppError::AppError;
    QString toString() const override;
    QString typeName() const override { return QStringLiteral("TimeoutError"); }
};

// The peer could not be reached or the connection broke before an answer came.
class ConnectionError : public AppError
{
public:
    using AppError::AppError;
    QString toString() const override;
    QString typeName() const override { return QStringLiteral("ConnectionError"); }
};

// Text that does not parse: malformed JSON, a number that is not a number.
class FormatError : public AppError
{
public:
    using AppError::AppError;
    QString toString() const override;
    QString typeName() const override { return QStringLiteral("FormatError"); }
};

// Well-formed data of the wrong shape: an object where a list belongs, a number where a text does.
class TypeError : public AppError
{
public:
    using AppError::AppError;
    QString toString() const override { return message(); }
    QString typeName() const override { return QStringLiteral("TypeError"); }
};

// An error answered by a native channel: a short code and an optional message.
class ChannelError : public AppError
{
public:
    ChannelError(QString code, QString message, bool hasMessage = true);
    const QString &code() const { return m_code; }
    bool hasMessage() const { return m_hasMessage; }
    QString toString() const override;
    QString typeName() const override { return QStringLiteral("ChannelError"); }

private:
    QString m_code;
    bool m_hasMessage;
};

// A native call that nobody implements on this platform.
class NotImplementedError : public AppError
{
public:
    using AppError::AppError;
    QString toString() const override;
    QString typeName() const override { return QStringLiteral("NotImplementedError"); }
};

// Text form and type name of any failure value caught as std::exception_ptr.
QString errorText(const std::exception_ptr &error);
QString errorTypeName(const std::exception_ptr &error);
QString errorTrace(const std::exception_ptr &error);

} // namespace platform
