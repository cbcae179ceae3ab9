#pragma once
// The application's handle on the host's "bizerba" channel. Calls go over the main window's
// engine (AppContext::mainEngine()); the customer-screen engine never makes them, although both
// engines share this library and its statics.
//
// Outcomes as exceptions, so that the device classes catch exactly what they must:
//   error reply, a reply that does not decode included  -> platform::ChannelError
//   not-implemented, no main context, no messenger     -> platform::NotImplementedError

#include <engine/value.h>

#include <QCoroTask>
#include <QString>

namespace BizerbaChannel {

// The success value of `method` with `arguments` (null for methods that give nothing back).
QCoro::Task<engine::Value> invoke(QString method, engine::Value arguments = {});

// True for the failures that are answers of the host (the ones the drivers log and swallow).
bool isErrorReply(const std::exception_ptr &error);

} // namespace BizerbaChannel
