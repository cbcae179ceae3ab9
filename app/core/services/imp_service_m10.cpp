/*
 * Passes printer listing and printing on to the installed PosPrinterChannel and shapes its errors.
 * Each method gets the channel before its try, so the NotImplementedError for a missing channel is
 * never caught here. A ChannelError from the device is logged with its native message. The listing
 * then gives an empty list, while the two print calls throw a new ChannelError with the same code
 * and the native message or a fixed fallback.
 */
#include "core/services/imp_service_m10.h"

#include "core/services/pos_printer_channel.h"
#include "platform/console.h"
#include "platform/errors.h"

namespace {

std::shared_ptr<PosPrinterChannel> channel()
{
    std::shared_ptr<PosPrinterChannel> installed = PosPrinterChannel::current();
    if (!installed)
        throw platform::NotImplementedError(QString());
    return installed;
}

// The native message as the console shows it: '' when there is none.
QString nativeMessage(const platform::ChannelError &error)
{
    return error.hasMessage() ? error.message() : QString();
}

[[noreturn]] void rethrowWithMessage(const platform::ChannelError &error, const QString &fallback)
{
    const QString message = nativeMessage(error);
    // The code is kept so callers can still tell errors apart; an empty native message counts as
    // none and takes the fallback.
    throw platform::ChannelError(error.code(), message.isEmpty() ? fallback : message);
}

} // namespace

QCoro::Task<QList<ImpressoraDisponivel>> ImpServiceM10::listarImpressorasDisponiveis()
{
    const std::shared_ptr<PosPrinterChannel> device = channel();
    engine::Value answer;
    try {
        answer = co_await device->listarImpressorasDisponiveis();
    } catch (const platform::ChannelError &error) {
        platform::console(QStringLiteral("Erro ao listar impressoras: '") + nativeMessage(error) + QStringLiteral("'."));
        co_return QList<ImpressoraDisponivel>();
    }
    QList<ImpressoraDisponivel> out;
    // A reply that is not a list gives an empty result without a console line. Elements that are
    // not maps, and printers with an empty type, are skipped.
    if (!answer.isList())
        co_return out;
    for (const engine::Value &element : answer.toList()) {
        if (!element.isMap())
            continue;
        ImpressoraDisponivel printer = ImpressoraDisponivel::fromMap(element.toMap());
        if (!printer.type.isEmpty())
            out << printer;
    }
    co_return out;
}

QCoro::Task<> ImpServiceM10::imprimirViaUSBVID(QString texto)
{
    const std::shared_ptr<PosPrinterChannel> device = channel();
    try {
        co_await device->imprimirViaICOD(std::move(texto));
    } catch (const platform::ChannelError &error) {
        platform::console(QStringLiteral("Erro na impressao ICOD: '") + nativeMessage(error) + QStringLiteral("'."));
        rethrowWithMessage(error, QStringLiteral("Erro na impressao externa."));
    }
}

QCoro::Task<> ImpServiceM10::imprimirComandaViaInterna(engine::ValueList linhas)
{
    const std::shared_ptr<PosPrinterChannel> device = channel();
    try {
        co_await device->imprimirComandaInterna(std::move(linhas));
    } catch (const platform::ChannelError &error) {
        platform::console(QStringLiteral("Erro na impressao da comanda interna: '") + nativeMessage(error)
                          + QStringLiteral("'."));
        rethrowWithMessage(error, QStringLiteral("Erro na impressao interna."));
    }
}
