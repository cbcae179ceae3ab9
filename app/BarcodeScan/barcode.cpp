#include "BarcodeScan/barcode.h"

namespace {

Barcode::Handler &processHandler()
{
    static Barcode::Handler handler;
    return handler;
}

Barcode::Handler &verificaHandler()
{
    static Barcode::Handler handler;
    return handler;
}

QCoro::Task<> run(Barcode::Handler handler, QString code, Barcode::Context context)
{
    // A copy of the handler: replacing it while a scan is handled must not destroy the running one.
    if (handler)
        co_await handler(std::move(code), std::move(context));
}

} // namespace

QCoro::Task<> Barcode::processGlobalInput(QString code, Context context)
{
    return run(processHandler(), std::move(code), std::move(context));
}

QCoro::Task<> Barcode::verificaCmd(QString code, Context context)
{
    return run(verificaHandler(), std::move(code), std::move(context));
}

void Barcode::setProcessGlobalInputHandler(Handler handler)
{
    processHandler() = std::move(handler);
}

void Barcode::setVerificaCmdHandler(Handler handler)
{
    verificaHandler() = std::move(handler);
}
