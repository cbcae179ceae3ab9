/*
 * Builds a MethodResult of each kind. A default-constructed result is not-implemented. The
 * malformed-reply and channel-closed results are ordinary errors under fixed codes, and
 * isMalformedReply() and isChannelClosed() recognise them by that code.
 */
#include "methodresult.h"

namespace engine {

MethodResult MethodResult::success(const Value &value)
{
    MethodResult result;
    result.m_kind = Kind::Success;
    result.m_value = value;
    return result;
}

MethodResult MethodResult::error(const QString &code, const std::optional<QString> &message,
                                 const Value &details)
{
    MethodResult result;
    result.m_kind = Kind::Error;
    result.m_code = code;
    result.m_message = message;
    result.m_details = details;
    return result;
}

MethodResult MethodResult::notImplemented()
{
    return MethodResult();
}

MethodResult MethodResult::malformedReply(const QString &why)
{
    return error(MalformedReplyCode, why);
}

MethodResult MethodResult::channelClosed()
{
    return error(ChannelClosedCode, QStringLiteral("O canal foi encerrado antes da resposta."));
}

} // namespace engine
