/*
 * Implements the text forms of the application's error kinds and records a backtrace when each
 * AppError is built. It also provides helpers that rethrow an exception_ptr to read its text, its
 * type name or its trace.
 */
#include "platform/errors.h"

#include <execinfo.h>

namespace platform {

namespace {

QString captureTrace()
{
    void *frames[48];
    // At most 48 frames are captured.
    const int count = backtrace(frames, 48);
    char **symbols = backtrace_symbols(frames, count);
    // If symbol lookup fails, the trace is empty rather than an error.
    if (!symbols)
        return {};
    QString trace;
    // Skip the frames of this constructor itself.
    for (int i = 2; i < count; ++i) {
        trace += QStringLiteral("#%1 %2\n").arg(i - 2).arg(QString::fromLocal8Bit(symbols[i]));
    }
    // backtrace_symbols returns a single malloc'd block, which is freed here.
    free(symbols);
    return trace;
}

} // namespace

AppError::AppError(QString message)
    : m_message(std::move(message))
    , m_trace(captureTrace())
{
}

AppError::~AppError() = default;

QString AppError::toString() const
{
    return QStringLiteral("Exception: ") + m_message;
}

const char *AppError::what() const noexcept
{
    // The UTF-8 text is kept in a mutable member so that the returned pointer stays valid until
    // the next what() call on the same object.
    m_what = toString().toUtf8();
    return m_what.constData();
}

QString TimeoutError::toString() const
{
    return QStringLiteral("TimeoutError: ") + message();
}

QString ConnectionError::toString() const
{
    return QStringLiteral("ConnectionError: ") + message();
}

QString FormatError::toString() const
{
    return QStringLiteral("FormatError: ") + message();
}

ChannelError::ChannelError(QString code, QString message, bool hasMessage)
    : AppError(std::move(message))
    , m_code(std::move(code))
    , m_hasMessage(hasMessage)
{
}

QString ChannelError::toString() const
{
    // For example, ChannelError("E1", "", false) reads "ChannelError(E1, null)", while a present
    // empty message gives "ChannelError(E1, )".
    return QStringLiteral("ChannelError(%1, %2)").arg(m_code, m_hasMessage ? message() : QStringLiteral("null"));
}

QString NotImplementedError::toString() const
{
    return QStringLiteral("NotImplementedError: ") + message();
}

// A null pointer gives an empty text; an AppError uses its toString, any other std::exception its
// what(), and anything else "erro desconhecido".
QString errorText(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const AppError &e) {
        return e.toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("erro desconhecido");
    }
    return {};
}

QString errorTypeName(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const AppError &e) {
        return e.typeName();
    } catch (const std::exception &) {
        return QStringLiteral("std::exception");
    } catch (...) {
        return QStringLiteral("unknown");
    }
    return {};
}

// Only AppError carries a trace; every other failure gives an empty one.
QString errorTrace(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const AppError &e) {
        return e.trace();
    } catch (...) {
    }
    return {};
}

} // namespace platform
