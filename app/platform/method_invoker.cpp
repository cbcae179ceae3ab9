#include "platform/method_invoker.h"

#include "platform/async.h"

namespace platform {

QCoro::Task<engine::Value> invokeMethod(engine::MethodChannel &channel, QString method, engine::Value arguments)
{
    // Resumed in the caller's scope: a screen task that ended meanwhile hears nothing of the answer.
    auto call = platform::resumeInScope(channel.invokeMethod(std::move(method), std::move(arguments)));
    const engine::MethodResult result = co_await std::move(call);
    switch (result.kind()) {
    case engine::MethodResult::Kind::Success:
        co_return result.value();
    case engine::MethodResult::Kind::Error:
        throw ChannelError(result.errorCode(), result.errorMessage().value_or(QString()),
                           result.errorMessage().has_value());
    case engine::MethodResult::Kind::NotImplemented:
        break;
    }
    throw NotImplementedError(QString());
}

} // namespace platform
