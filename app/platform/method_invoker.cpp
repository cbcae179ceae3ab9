#include "platform/method_invoker.h"

namespace platform {

QCoro::Task<engine::Value> invokeMethod(engine::MethodChannel &channel, QString method, engine::Value arguments)
{
    const engine::MethodResult result = co_await channel.invokeMethod(std::move(method), std::move(arguments));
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
