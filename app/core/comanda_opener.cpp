/*
 * Runs one comanda opening as a single coroutine: it checks the screen is still mounted, claims
 * the push guard, identifies the seller when configured, checks the number range when asked, then
 * makes the comanda the open one and awaits the end of its product screen. Each early return
 * reports its reason through Outcome and changes nothing.
 */
#include "core/comanda_opener.h"

#include "BaseConfigs/host_config.h"
#include "BaseConfigs/verify_cmd.h"
#include "BaseConfigs/whole_number.h"
#include "core/order_state.h"
#include "core/repositories/cmd_repository.h"
#include "core/order_routes.h"
#include "platform/push_guard.h"
#include "platform/async.h"

namespace ComandaOpener {

namespace {

// Matches by text because numComanda is held as a string; null entries are skipped, and no match
// gives nullptr.
std::shared_ptr<const Comanda> openRecord(qint64 numero)
{
    const QString text = QString::number(numero);
    for (const auto &record : *CmdRepository::comandasList) {
        if (record && record->numComanda == text)
            return record;
    }
    return nullptr;
}

} // namespace

QCoro::Task<Result> open(Request request, std::shared_ptr<platform::ModalContext> context)
{
    platform::checkEffect(QStringLiteral("A abertura da comanda"));
    Result result;
    if (!context || !context->mounted()) {
        result.outcome = Outcome::Gone;
        co_return result;
    }
    // The claim is kept through the identification and then moved into openProds for the push.
    platform::PushClaim claim = platform::PushGuard::claim();
    if (!claim) {
        result.outcome = Outcome::Refused;
        co_return result;
    }
    const auto routes = OrderRoutes::current();
    if (HostConfig::identificaVendedor) {
        std::shared_ptr<platform::ScreenContext> screen = context;
        const bool identified = co_await routes->identify(screen);
        if (!identified) {
            result.outcome = Outcome::NotIdentified;
            co_return result;
        }
    }
    // Checked again because the identification awaited, and the screen may have been unmounted
    // meanwhile.
    if (!context->mounted()) {
        result.outcome = Outcome::Gone;
        co_return result;
    }
    if (request.checkRange && VerifyCmd::refuses(*context, request.numero)) {
        result.outcome = Outcome::NumberRefused;
        co_return result;
    }
    const std::shared_ptr<const Comanda> record = request.record ? request.record : openRecord(request.numero);
    OrderState::current().openComanda(request.numero, record ? wholeNumberOr0(record->mesa) : 0,
                                      record ? wholeNumberOr0(record->qtdeItens) : 0,
                                      record ? QString(record->documento) : QString());
    result.outcome = Outcome::Opened;
    std::shared_ptr<platform::ScreenContext> screen = context;
    // Outcome is already Opened before this await; result.end then carries how the product screen
    // ended.
    QCoro::Task<platform::RouteEnd> pushing = routes->openProds(screen, std::move(claim));
    result.end = co_await std::move(pushing);
    co_return result;
}

} // namespace ComandaOpener
