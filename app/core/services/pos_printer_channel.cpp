/*
 * Wraps the "pos_printer" method channel. install and current hold one process-wide instance, and
 * every public method goes through call, which invokes a named method on the engine channel.
 * capture and yesNo turn raw answers into the lenient string and boolean forms. The print methods
 * send their payload as a map under a single key.
 */
#include "core/services/pos_printer_channel.h"

#include "platform/method_invoker.h"
#include "platform/async.h"

using engine::Value;
using engine::ValueMap;

namespace {

std::shared_ptr<PosPrinterChannel> &installed()
{
    // A function-local static, so the slot exists on first use and stays empty until install is
    // called.
    static std::shared_ptr<PosPrinterChannel> channel;
    return channel;
}

ValueMap insertArgs(qint64 id, const QString &digital)
{
    ValueMap inner;
    inner.insert(QStringLiteral("id"), Value(id));
    inner.insert(QStringLiteral("digital"), digital);
    ValueMap args;
    // The platform side receives {"args": {"id": …, "digital": …}}, nested one level deeper than
    // the print methods' maps.
    args.insert(QStringLiteral("args"), inner);
    return args;
}

} // namespace

PosPrinterChannel::PosPrinterChannel(std::shared_ptr<engine::MethodChannel> channel)
    : m_channel(std::move(channel))
{
}

void PosPrinterChannel::install(std::shared_ptr<PosPrinterChannel> channel)
{
    installed() = std::move(channel);
}

std::shared_ptr<PosPrinterChannel> PosPrinterChannel::current()
{
    return installed();
}

QCoro::Task<Value> PosPrinterChannel::call(QString method, Value arguments)
{
    // The channel stays alive for the call even if this object is replaced meanwhile.
    const std::shared_ptr<engine::MethodChannel> channel = m_channel;
    // Whatever invokeMethod throws passes through to the caller; nothing is caught here.
    co_return co_await platform::invokeMethod(*channel, std::move(method), std::move(arguments));
}

QCoro::Task<QString> PosPrinterChannel::capture(QString method)
{
    const Value answer = co_await call(std::move(method));
    // An answer of {"id": 12} gives "12" and {"id": "7"} gives "7". A non-map answer, a missing id
    // or any other type gives "-1".
    const Value id = answer.isMap() ? answer.toMap().value(QStringLiteral("id")) : Value();
    if (id.isString())
        co_return id.toString();
    if (id.isInteger())
        co_return QString::number(id.toInt64());
    co_return QStringLiteral("-1");
}

QCoro::Task<bool> PosPrinterChannel::yesNo(QString method, Value arguments)
{
    const Value answer = co_await call(std::move(method), std::move(arguments));
    // Only a boolean true counts; an answer of any other type gives false.
    co_return answer.isBool() && answer.toBool();
}

QCoro::Task<Value> PosPrinterChannel::listarImpressorasDisponiveis()
{
    co_return co_await call(QStringLiteral("listarImpressorasDisponiveis"));
}

QCoro::Task<> PosPrinterChannel::imprimirViaICOD(QString texto)
{
    platform::checkEffect(QStringLiteral("imprimirViaICOD"));
    ValueMap args;
    args.insert(QStringLiteral("texto"), texto);
    // The answer is discarded, so only an error thrown by the call signals failure.
    co_await call(QStringLiteral("imprimirViaICOD"), args);
}

QCoro::Task<> PosPrinterChannel::imprimirComandaInterna(engine::ValueList linhas)
{
    platform::checkEffect(QStringLiteral("imprimirComandaInterna"));
    ValueMap args;
    args.insert(QStringLiteral("linhas"), linhas);
    co_await call(QStringLiteral("imprimirComandaInterna"), args);
}

QCoro::Task<bool> PosPrinterChannel::idbioIsConnected()
{
    co_return co_await yesNo(QStringLiteral("idbioIsConnected"));
}

QCoro::Task<QString> PosPrinterChannel::idbioCapture()
{
    co_return co_await capture(QStringLiteral("idbioCapture"));
}

QCoro::Task<bool> PosPrinterChannel::idbioInsertBio(qint64 id, QString digital)
{
    const ValueMap args = insertArgs(id, digital);
    co_return co_await yesNo(QStringLiteral("idbioInsertBio"), args);
}

QCoro::Task<QString> PosPrinterChannel::biometriaCapture()
{
    co_return co_await capture(QStringLiteral("biometriaCapture"));
}

QCoro::Task<bool> PosPrinterChannel::biometriaInsertBio(qint64 id, QString digital)
{
    const ValueMap args = insertArgs(id, digital);
    co_return co_await yesNo(QStringLiteral("biometriaInsertBio"), args);
}
