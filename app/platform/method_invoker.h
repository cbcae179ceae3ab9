#pragma once
// Calls on a native method channel as the application's failures: the success value comes back,
// an error answer (also a reply that does not decode) is thrown as ChannelError with its code and
// message, and a channel nobody implements as NotImplementedError with no message.

#include "platform/errors.h"

#include <engine/methodchannel.h>

#include <QCoroTask>
#include <QString>

namespace platform {

// `channel` must stay alive until the call completes.
QCoro::Task<engine::Value> invokeMethod(engine::MethodChannel &channel, QString method,
                                        engine::Value arguments = {});

} // namespace platform
