#include "BarcodeScan/barcode.h"

#include "BarcodeScan/badge_mask.h"
#include "BarcodeScan/barcode_rules.h"
#include "BaseConfigs/host_config.h"
#include "BaseConfigs/local_cmd.h"
#include "core/comanda_opener.h"
#include "core/order_state.h"
#include "platform/push_guard.h"
#include "BaseConfigs/login_hook.h"
#include "ball/blue_ball.h"
#include "core/repositories/prod_repository.h"
#include "core/services/barcode_login_service.h"
#include "core/services/config_service.h"
#include "core/services/imp_service.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/guarded_zone.h"
#include "core/order_routes.h"
#include "utils/decimal.h"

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

// Clears `modal` however the scope is left: a failure must not leave the shell deaf to scans.
struct ModalScope
{
    ModalScope() { OrderState::current().setScanBusy(true); }
    ~ModalScope() { OrderState::current().setScanBusy(false); }
    ModalScope(const ModalScope &) = delete;
    ModalScope &operator=(const ModalScope &) = delete;
};

// A refusal: its dialog, with `modal` set until it closes.
QCoro::Task<> refuse(Barcode::Context context, QString title)
{
    ModalScope scope;
    if (context)
        co_await context->titleDialog(std::move(title));
}

// Kitchen prints started here are not awaited and their answers are not shown.
QCoro::Task<> kitchenPrint(QString numComanda)
{
    try {
        ImpService service;
        co_await service.impFinalizar(std::move(numComanda));
    } catch (const std::exception &error) {
        platform::console(QStringLiteral("[BarcodeListener] impressão: ") + QString::fromUtf8(error.what()));
    }
}

void sendKitchenPrint(qint64 numComanda)
{
    // Ownerless: the kitchen order of an opened comanda is sent whatever screen is shown by then.
    platform::spawnEffect([&] { return kitchenPrint(QString::number(numComanda)); });
}

// The add-product screen for `product`, and what follows when it is popped back. The guard comes
// first: a refused scan changes nothing (neither the chosen product nor a label's quantity).
QCoro::Task<> openAddProd(Barcode::Context context, std::shared_ptr<const Prods> product, std::optional<QString> labelQuantity,
                          bool print)
{
    platform::PushClaim claim = platform::PushGuard::claim();
    if (!claim)
        co_return;
    OrderState &state = OrderState::current();
    if (labelQuantity)
        state.presetLabelQuantity(*labelQuantity);
    state.selectProduct(std::move(product));
    const auto routes = OrderRoutes::current();
    std::shared_ptr<platform::ScreenContext> screen = context;
    // The comanda of the scan: leaving the screens may close it in the order state.
    const qint64 numComanda = LocalCmd::numComanda;
    // Named, and the call made before the co_await: GCC 12 destroys a lambda temporary inside a
    // co_await expression twice, which released `routes` once too often.
    std::function<void()> whenReturned = [routes, print, numComanda] {
        if (print)
            sendKitchenPrint(numComanda);
        OrderState::current().productCodesAgainFromEmpty();
        routes->refreshProds();
    };
    QCoro::Task<> opening = routes->openAddProd(screen, std::move(claim), std::move(whenReturned));
    co_await std::move(opening);
}

std::shared_ptr<const Prods> productByCode(const QString &codProd)
{
    for (const auto &product : *ProdRepository::prods) {
        if (product && product->codProd == codProd)
            return product;
    }
    return nullptr;
}

QCoro::Task<> routeLabel(QString code, Barcode::Context context)
{
    const std::optional<BarcodeRules::LabelFields> fields = BarcodeRules::labelFields(code, ConfigService::configs->codBal);
    if (!fields)
        co_return;
    const std::shared_ptr<const Prods> product = productByCode(fields->codProd);
    if (!product) {
        co_await refuse(context, QStringLiteral("Produto não encontrado."));
        co_return;
    }
    const std::optional<QString> quantity =
        BarcodeRules::labelQuantity(fields->priceCents, product->vlrPrecoReal, product->flgUnidadeVenda);
    if (!quantity) {
        // A price of 0 (or none) would divide by zero: the label cannot tell a quantity.
        co_await refuse(context, QStringLiteral("Produto sem preço cadastrado."));
        co_return;
    }
    co_await openAddProd(context, product, *quantity, true);
}

QCoro::Task<> routeProduct(QString code, Barcode::Context context)
{
    for (const auto &row : *ProdRepository::barras) {
        if (!row || row->codigoBarras != code)
            continue;
        const std::shared_ptr<const Prods> product = productByCode(row->codProd);
        if (product)
            co_await openAddProd(context, product, std::nullopt, false);
        co_return;
    }
    // The product's own barcode: an exact match first, so an 8-digit code is not taken for part
    // of an earlier product's EAN-13; containment stays as the fallback some stores rely on.
    std::shared_ptr<const Prods> found;
    for (const auto &product : *ProdRepository::prods) {
        if (product && product->codigoBarras == code) {
            found = product;
            break;
        }
    }
    if (!found) {
        for (const auto &product : *ProdRepository::prods) {
            const QString barcode = product ? product->codigoBarras.toString() : QString();
            if (barcode.contains(code) && barcode.toLower().contains(code)) {
                found = product;
                break;
            }
        }
    }
    if (!found) {
        co_await refuse(context, QStringLiteral("Produto não encontrado."));
        co_return;
    }
    if (found->flgUnidadeVenda == QLatin1String("KG")) {
        const std::optional<double> price = decimal::parse(found->vlrPrecoReal.toString());
        BlueBall::sendPrice(decimal::format(price.value_or(0.0), 2));
    }
    co_await openAddProd(context, found, std::nullopt, false);
}

QCoro::Task<> routeCmd(QString code, Barcode::Context context)
{
    const QString normalized = BarcodeRules::normalize(code);
    if (normalized.isEmpty() || normalized.startsWith(u'V') || normalized.startsWith(u'v'))
        co_return;
    const std::optional<qint64> number = BarcodeRules::comandaNumber(normalized);
    if (!number) {
        co_await refuse(context, QStringLiteral("Comanda invalida."));
        co_return;
    }
    ComandaOpener::Request request;
    request.numero = *number;
    request.checkRange = true;
    const bool identified = HostConfig::identificaVendedor;
    const ComandaOpener::Result opened = co_await ComandaOpener::open(request, std::move(context));
    // The identified path ends with the kitchen print, when the product screen returns; the plain
    // one has none.
    if (identified && opened.returned())
        sendKitchenPrint(*number);
}

QCoro::Task<> routeProd(QString code, Barcode::Context context)
{
    const QString normalized = BarcodeRules::normalize(code);
    platform::console(BadgeMask::mask(normalized));
    if (normalized.startsWith(u'V') || normalized.startsWith(u'v'))
        co_return;
    if (LocalCmd::numComanda <= 0) {
        if (modal)
            co_return;
        co_await refuse(context, QStringLiteral("Selecione uma comanda antes de lançar o produto."));
        co_return;
    }
    if (BarcodeRules::isScaleLabel(normalized))
        co_await routeLabel(normalized, std::move(context));
    else
        co_await routeProduct(normalized, std::move(context));
}

QCoro::Task<> routeGlobal(QString code, Barcode::Context context)
{
    platform::console(QStringLiteral("[BarcodeListener] Resultado : ") + BadgeMask::mask(code));
    const QString upper = BarcodeRules::normalize(code).toUpper();
    switch (BarcodeRules::classify(upper)) {
    case BarcodeRules::ScanKind::Empty:
        co_return;
    case BarcodeRules::ScanKind::Badge: {
        // A copy: the hook stays alive while it runs even if its dialog closes meanwhile.
        if (const auto hook = LoginModule::onBarcode) {
            co_await (*hook)(upper);
            co_return;
        }
        if (modal)
            co_return;
        const std::optional<QString> message = co_await BarcodeLoginService::tryLogin(upper);
        if (message)
            OrderRoutes::current()->showMessageBar(*message);
        co_return;
    }
    case BarcodeRules::ScanKind::Comanda:
        co_await Barcode::verificaCmd(upper, std::move(context));
        co_return;
    case BarcodeRules::ScanKind::Product:
        platform::console(QStringLiteral("Achou barras produto"));
        co_await Barcode::verificaProd(upper, std::move(context));
        co_return;
    }
}

} // namespace

QCoro::Task<> Barcode::processGlobalInput(QString code, Context context)
{
    // A copy of the handler: replacing it while a scan is handled must not destroy the running one.
    if (const Handler handler = processHandler())
        co_await handler(std::move(code), std::move(context));
    else
        co_await routeGlobal(std::move(code), std::move(context));
}

QCoro::Task<> Barcode::verificaCmd(QString code, Context context)
{
    if (const Handler handler = verificaHandler())
        co_await handler(std::move(code), std::move(context));
    else
        co_await routeCmd(std::move(code), std::move(context));
}

QCoro::Task<> Barcode::verificaProd(QString code, Context context)
{
    co_await routeProd(std::move(code), std::move(context));
}

void Barcode::setProcessGlobalInputHandler(Handler handler)
{
    processHandler() = std::move(handler);
}

void Barcode::setVerificaCmdHandler(Handler handler)
{
    verificaHandler() = std::move(handler);
}
