// Fuzz target of the scan routing: any bytes through the pure barcode functions and through
// Barcode::processGlobalInput over fake screens and routes. It must never trip a sanitizer, must
// leave `modal` clear once its dialogs have closed, and a scale label's quantity must be empty or
// digits with no or three decimals. The first byte picks the store's COD_BAL and whether a
// comanda is open (bit 2); the rest is the scan, as UTF-8.
//
// The normal build replays the seeds in fuzz-seeds/barcode; with clang and -DQUILLO_FUZZ=ON it
// is also a libFuzzer program (`fuzz_barcode tests/scan/fuzz-seeds/barcode -max_total_time=60`).

#include "scan_test_support.h"
#include "../support/order_state_support.h"

#include "BarcodeScan/badge_mask.h"
#include "BarcodeScan/barcode.h"
#include "BarcodeScan/barcode_rules.h"
#include "BaseConfigs/host_config.h"
#include "BaseConfigs/local_cmd.h"
#include "BaseConfigs/login_hook.h"
#include "core/repositories/cmd_repository.h"
#include "core/repositories/prod_repository.h"
#include "core/services/config_service.h"
#include "platform/async.h"
#include "platform/manual_clock.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <cstdint>
#include <limits>

namespace {

[[noreturn]] void fault(const char *what)
{
    std::fprintf(stderr, "fuzz_barcode: %s\n", what);
    __builtin_trap();
}

std::shared_ptr<const Prods> product(QString cod, QString barcode, QString price, QString unit)
{
    Prods p;
    p.codProd = std::move(cod);
    p.descricao = QStringLiteral("P") + p.codProd;
    p.codigoBarras = std::move(barcode);
    p.vlrPrecoReal = std::move(price);
    p.flgUnidadeVenda = std::move(unit);
    return std::make_shared<const Prods>(p);
}

// Routes that record the add-product screen without leaving it, so no kitchen print (a request
// to the store) is ever sent: the target stays off the network.
class StayingRoutes : public scantest::RecordingRoutes
{
public:
    QCoro::Task<> openAddProd(std::shared_ptr<platform::ScreenContext>, platform::PushClaim, std::function<void()>) override
    {
        calls << QStringLiteral("addprod");
        co_return;
    }
};

// The store the scans land in: products for every label layout, prices that cannot divide, a
// linked barcode, an open comanda.
struct Store
{
    int argc = 1;
    char name[13] = "fuzz_barcode";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    std::shared_ptr<StayingRoutes> routes = std::make_shared<StayingRoutes>();
    // Timers the routing starts (the price sent to the scale) run out after each input.
    platform::ManualClock clock;

    Store()
    {
        platform::Clock::setInstance(&clock);
        // Nothing here should reach a server; if something did, it finds a closed loopback port.
        HostConfig::hostname = QStringLiteral("127.0.0.1:9");
        HostConfig::identificaVendedor = false;
        OrderRoutes::install(routes);
        ProdRepository::prods.replace(RecordList<Prods>{
            product("1234", "7891000000017", "25.00", "KG"),
            product("55", "7891234567895", "5.00", "UN"),
            product("56", "12345678", "3.00", "UN"),
            product("12345", "", "0.01", "KG"),
            product("123456", "", "99999.99999", "UN"),
            product("77", "", "0", "KG"),
            product("78", "", "abc", "UN"),
        });
        Barras linked;
        linked.codigoBarras = QStringLiteral("99990001");
        linked.codProd = QStringLiteral("55");
        ProdRepository::barras.replace(RecordList<Barras>{std::make_shared<const Barras>(linked)});
        Comanda open;
        open.numComanda = QStringLiteral("12");
        open.documento = QStringLiteral("DOC1");
        open.qtdeItens = QStringLiteral("2");
        open.mesa = QStringLiteral("3");
        CmdRepository::comandasList.replace(RecordList<Comanda>{std::make_shared<const Comanda>(open)});
    }

    void settle()
    {
        clock.advance(60000);
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
};

void checkPureFunctions(const QString &code)
{
    const QString normalized = BarcodeRules::normalize(code);
    const QString upper = normalized.toUpper();
    const BarcodeRules::ScanKind kind = BarcodeRules::classify(upper);
    if ((kind == BarcodeRules::ScanKind::Empty) != upper.isEmpty())
        fault("classify: empty kind for a non-empty code, or the reverse");
    if (const std::optional<qint64> number = BarcodeRules::comandaNumber(normalized)) {
        if (*number < 0 || *number > std::numeric_limits<int>::max())
            fault("comandaNumber out of int range");
    }
    const QString masked = BadgeMask::mask(code);
    if (normalized.startsWith(u'V') || normalized.startsWith(u'v')) {
        if (masked.size() != normalized.size() || masked.mid(1).count(u'*') != masked.size() - 1)
            fault("badge not fully masked");
    }
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression quantity(QStringLiteral("^[0-9]+(\\.[0-9]{3})?$"));
    for (const std::optional<QString> &codBal : {std::optional<QString>(QStringLiteral("5")), std::optional<QString>(QStringLiteral("6")),
                                                 std::optional<QString>(QStringLiteral("x")), std::optional<QString>()}) {
        const std::optional<BarcodeRules::LabelFields> fields = BarcodeRules::labelFields(normalized, codBal);
        if (!fields)
            continue;
        if (!digits.match(fields->codProd).hasMatch() || fields->priceCents < 0)
            fault("label fields not digits");
        for (const char *price : {"25.00", "0.01", "99999.99999", "0", "-3", "abc", ""}) {
            for (const char *unit : {"UN", "KG"}) {
                const std::optional<QString> q = BarcodeRules::labelQuantity(fields->priceCents, QString::fromLatin1(price), QString::fromLatin1(unit));
                if (q && !quantity.match(*q).hasMatch())
                    fault("label quantity malformed");
            }
        }
    }
}

// The badge receiver of an open dialog: takes the code and does nothing with it.
QCoro::Task<> ignoreBadge(QString)
{
    co_return;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Store store;
    if (size == 0)
        return 0;
    const quint8 flags = data[0];
    const QString code = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    checkPureFunctions(code);

    Configs configs;
    switch (flags & 3) {
    case 0: configs.codBal = QStringLiteral("5"); break;
    case 1: configs.codBal = QStringLiteral("6"); break;
    case 2: configs.codBal = QStringLiteral("4"); break;
    default: break; // none: "anything else"
    }
    ConfigService::configs = std::make_shared<const Configs>(configs);
    // A fresh order state for each input, and no guard left from the one before.
    OrderState::Scope order;
    if (flags & 4)
        order.state().openComanda(12, 0, 0, QString());
    platform::PushGuard::reset();
    // A badge goes to the hook of an open dialog (the login without one asks the store server).
    const std::shared_ptr<const LoginModule::BarcodeHook> hook = LoginModule::installBarcode(&ignoreBadge);
    store.routes->calls.clear();
    store.routes->bars.clear();
    auto context = std::make_shared<scantest::RecordingContext>();
    platform::waitFor(Barcode::processGlobalInput(code, context));
    store.settle();
    LoginModule::releaseBarcode(hook);

    if (modal)
        fault("modal still set after the scan's dialogs closed");
    static const QRegularExpression quantity(QStringLiteral("^([0-9]+(\\.[0-9]{3})?)?$"));
    if (!quantity.match(LocalCmd::qtdeEtiqueta).hasMatch())
        fault("qtdeEtiqueta malformed");
    return 0;
}
