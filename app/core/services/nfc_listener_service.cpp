/*
 * Runs the background NFC loop and turns each read tag into an opened comanda. loop polls the
 * reader while its generation matches s_generation, and rests while NFC is off, the settings are
 * open or a scan is busy. A tag goes to _processNfcScan, which reads the local link and then shows
 * the unlinked notice or hands a comanda to _doNavigate. That comanda is an open one from the
 * repository, or a blank one with the linked number. stopForTests shares debounceUntil and the
 * generation counter with the loop.
 */
#include "core/services/nfc_listener_service.h"

#include "BaseConfigs/host_config.h"
#include "core/comanda_opener.h"
#include "core/order_state.h"
#include "BaseConfigs/whole_number.h"
#include "core/repositories/cmd_repository.h"
#include "core/services/imp_service.h"
#include "core/services/nfc_service.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/guarded_zone.h"
#include "platform/nfc_reader/nfc_reader.h"
#include "core/order_routes.h"

namespace {

qint64 nowMillis()
{
    return platform::Clock::instance().monotonicMillis();
}

QString errorOf(const std::exception &error)
{
    if (const auto *app = dynamic_cast<const platform::AppError *>(&error))
        return app->toString();
    return QString::fromUtf8(error.what());
}

// A scan is being handled or a scan dialog is open: a tag now would open a second comanda over it.
bool scanBusy()
{
    return OrderState::current().scanBusy();
}

QCoro::Task<> releaseQuietly(platform::nfc::NfcHandle &handle)
{
    try {
        co_await handle.release();
    } catch (const std::exception &) {
        // Nothing to release, or the reader is gone: either way it is free.
    }
}

// A printing failure is only logged, so it never reaches the loop after the comanda has been
// opened.
QCoro::Task<> kitchenPrint(QString numComanda)
{
    try {
        ImpService service;
        co_await service.impFinalizar(std::move(numComanda));
    } catch (const std::exception &error) {
        platform::console(QStringLiteral("[NfcListenerService] impressão: ") + errorOf(error));
    }
}

} // namespace

void NfcListenerService::start()
{
    if (started)
        return;
    started = true;
    // Ownerless: the listener is a service of the process; its loop ends when its generation does.
    platform::spawnEffect([&] { return loop(s_generation); });
}

void NfcListenerService::stopForTests()
{
    // Bumping the generation makes a running loop exit at its next check, since the loop compares
    // against the value it was started with.
    ++s_generation;
    started = false;
    debounceUntil.reset();
}

QCoro::Task<> NfcListenerService::loop(int generation)
{
    platform::nfc::NfcHandle handle;
    while (generation == s_generation) {
        if (!HostConfig::nfcAtivo || configAberta || scanBusy()) {
            co_await platform::delay(2000);
            continue;
        }
        if (debounceUntil && nowMillis() < *debounceUntil) {
            co_await platform::delay(300);
            continue;
        }
        try {
            const bool available = co_await handle.isAvailable();
            if (!available) {
                // An absent reader is tried again only after 10 s, and the handle is released
                // before the next attempt.
                co_await platform::delay(10000);
                co_await releaseQuietly(handle);
                continue;
            }
            const platform::nfc::NfcTag tag = co_await handle.poll(15000);
            // A stop that happens during the poll of up to 15 s drops the tag that poll read.
            if (generation != s_generation)
                co_return;
            // The busy checks are repeated because the settings or a scan dialog may have opened
            // while the poll waited.
            if (!configAberta && !scanBusy()) {
                // The debounce is set before the tag is handled. After a tag at time t, no poll
                // starts before t + 2000 ms even if the handling is quick.
                debounceUntil = nowMillis() + 2000;
                co_await _processNfcScan(tag.id);
                co_await platform::delay(2000);
            }
        } catch (const std::exception &error) {
            platform::console(QStringLiteral("[NfcListenerService] erro no ciclo de leitura: ") + errorOf(error));
        }
        // The handle is released after every cycle, whether a tag was read, skipped or an error
        // was logged.
        co_await releaseQuietly(handle);
        co_await platform::delay(300);
    }
}

QCoro::Task<> NfcListenerService::_processNfcScan(QString tagId)
{
    const std::optional<QString> numero = NfcService::getComandaForId(tagId);
    const auto routes = OrderRoutes::current();
    const std::shared_ptr<platform::ModalContext> context = routes->rootContext();
    // With no root modal context there is nowhere to show a screen, so the tag is dropped without
    // a notice.
    if (!context)
        co_return;
    if (!numero) {
        co_await _showUnlinkedTagDialog(context);
        co_return;
    }
    std::shared_ptr<const Comanda> open;
    for (const auto &record : *CmdRepository::comandasList) {
        if (record && record->numComanda == *numero) {
            open = record;
            break;
        }
    }
    if (!open) {
        // Not among the open comandas: a new one with that number.
        Comanda fresh;
        fresh.numComanda = *numero;
        fresh.qtdeItens = QStringLiteral("0");
        fresh.vlrTotal = QStringLiteral("0");
        fresh.mesa = QStringLiteral("0");
        open = std::make_shared<const Comanda>(std::move(fresh));
    }
    co_await _doNavigate(context, std::move(open));
}

QCoro::Task<> NfcListenerService::_showUnlinkedTagDialog(std::shared_ptr<platform::ModalContext> context)
{
    const auto routes = OrderRoutes::current();
    co_await routes->infoDialog(std::move(context), QStringLiteral("Tag não vinculada"),
                                QStringLiteral("Esta comanda NFC ainda não foi associada a um número no sistema."),
                                QStringLiteral("FECHAR"));
}

QCoro::Task<> NfcListenerService::_doNavigate(std::shared_ptr<platform::ModalContext> context, std::shared_ptr<const Comanda> record)
{
    ComandaOpener::Request request;
    request.numero = wholeNumberOr0(record->numComanda);
    request.record = std::move(record);
    const ComandaOpener::Result opened = co_await ComandaOpener::open(request, std::move(context));
    // The kitchen print runs only when the opener reports that the product screen returned. It
    // prints by the numeric number, not by the record's text.
    if (opened.returned())
        // Ownerless: the kitchen order of the opened comanda is sent whatever screen is shown by then.
        platform::spawnEffect([&] { return kitchenPrint(QString::number(request.numero)); });
}
