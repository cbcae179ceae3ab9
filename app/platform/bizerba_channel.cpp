
/*
 * Sends a named method call over the host's "bizerba" method channel of the main engine and turns
 * the reply into either the returned value or an exception. A second function tells host error
 * replies apart from every other caught failure.
 */
#include "platform/app_context.h"
#include "platform/async.h"
#include "platform/bizerba_channel.h"
#include "platform/errors.h"

#include <engine/methodchannel.h>

namespace BizerbaChannel {

QCoro::Task<engine::Value> invoke(QString method, engine::Value arguments)
{
    platform::AppContext *context = platform::AppContext::mainEngine();
    // With no main context or no messenger, nothing is sent and the caller gets
    // NotImplementedError.
    if (!context || !context->messenger())
        throw platform::NotImplementedError(QStringLiteral("canal \"bizerba\" indisponível: ") + method);
    engine::MethodChannel channel = context->channel(platform::AppContext::bizerbaChannel);
    // Resumed in the caller's scope: a screen task that ended meanwhile hears nothing of the answer.
    auto call = platform::resumeInScope(channel.invokeMethod(method, std::move(arguments)));
    const engine::MethodResult result = co_await std::move(call);
    if (result.isSuccess()) {
        engine::Value value = result.value();
        co_return value;
    }
    // The error reply records whether the host sent a message at all, so ChannelError can print
    // "null" instead of an empty text.
    if (result.isError())
        throw platform::ChannelError(result.errorCode(), result.errorMessage().value_or(QString()),
                                     result.errorMessage().has_value());
    // A reply that is neither a success nor an error means the host has no handler for the method.
    throw platform::NotImplementedError(QStringLiteral("método não implementado no canal \"bizerba\": ") + method);
}

bool isErrorReply(const std::exception_ptr &error)
{
    // A null pointer, TaskEnded and any non-channel failure all fall through to false. Only
    // ChannelError counts.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const platform::ChannelError &) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace BizerbaChannel
