#pragma once
// Shared pieces of the product-screen tests: a store simulator with the small seed of this folder,
// the terminal pointed at it with the store lists loaded, the order state reset, and the request
// log read back as JSON.

#include "shell_test_support.h"
#include "../support/order_state_support.h"

#include "BaseConfigs/func_info.h"
#include "BaseConfigs/host_config.h"
#include "BaseConfigs/local_cmd.h"
#include "Screens/addprod_screen.h"
#include "Screens/prods_screen.h"
#include "core/repositories/category_repository.h"
#include "core/repositories/cmd_repository.h"
#include "core/repositories/prod_repository.h"
#include "core/services/bizerba_prefs.h"
#include "core/services/config_service.h"
#include "core/store_lists.h"
#include "platform/async.h"
#include "platform/preferences.h"
#include "storesimfixture.h"

#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace prods_test {

inline QStringList seedArguments()
{
    return {QStringLiteral("--seed"), QStringLiteral(PRODS_SEED)};
}

// Everything at its start, then the seed's categories, products and open comandas loaded.
// The order state of the running test: fresh at each resetStore.
inline FreshOrder &order()
{
    static FreshOrder fresh;
    return fresh;
}

inline bool resetStore(StoreSimFixture &sim)
{
    if (!sim.reset())
        return false;
    StoreLists::resetAll();
    order().renew();
    HostConfig::hostname = sim.address();
    HostConfig::impAtiva = true;
    HostConfig::notShowKds = HostConfig::usaTaxaServico = HostConfig::taxa = false;
    HostConfig::identificaVendedor = HostConfig::vendedorSempre = HostConfig::bloqueDigit = false;
    ConfigService::faixaInicial = 1;
    ConfigService::faixaFinal = 100000;
    FuncInfo::codFunc = 0;
    isBizerba = false;
    AddProd_ScreenState::addController().setText(QStringLiteral("1"));
    AddProd_ScreenState::primeiraTecla = true;
    try {
        CategoryRepository cats;
        platform::waitFor(cats.retornaCate());
        ProdRepository prods;
        platform::waitFor(prods.retornaJson(nullptr, false));
        OrderState::current().showAllProducts();
        CmdRepository cmds;
        platform::waitFor(cmds.retornaJson());
    } catch (const std::exception &) {
        return false;
    }
    sim.reset();
    return true;
}

inline std::shared_ptr<const Prods> product(const QString &code)
{
    for (const auto &p : *ProdRepository::prods) {
        if (p->codProd == code)
            return p;
    }
    return nullptr;
}

// The bodies the simulator received for `function`, oldest first.
inline QStringList bodiesOf(StoreSimFixture &sim, const QString &function)
{
    QStringList out;
    for (const auto &entry : sim.requests()) {
        if (QString::fromStdString(entry["path"].get<std::string>()).contains(function))
            out << QString::fromStdString(entry["body"].get<std::string>());
    }
    return out;
}

inline void openComanda(qint64 number, int mesa, const QString &documento, qint64 itens = 0)
{
    OrderState::current().openComanda(number, mesa, itens, documento);
}

// Another number for the comanda held open, the rest as it was (checks of a number that is wrong).
inline void renumber(qint64 number)
{
    OrderState::current().openComanda(number, LocalCmd::mesa, LocalCmd::qtdeItens, LocalCmd::documento);
}

// A new product screen pushed over the base page, once its table list has arrived.
inline Prods_Screen *openProductsScreen(ShellWindow &ui)
{
    auto *products = new Prods_Screen;
    QSignalSpy tables(products, &Prods_Screen::tablesLoaded);
    Navigation::slidePush(ui.base, products);
    if (tables.isEmpty())
        tables.wait(5000);
    ui.settle();
    return products;
}

inline void saveShot(QWidget *window, const QString &name)
{
    QDir().mkpath(QStringLiteral(PRODS_SHOTS_DIR));
    window->grab().save(QStringLiteral(PRODS_SHOTS_DIR "/") + name + QStringLiteral(".png"));
}

// The title of the dialog on top of the navigator, "" when none.
inline QString topDialogText(ShellWindow &ui)
{
    const auto *route = ui.navigator->topRoute();
    if (!route || route->kind != platform::ui::RouteKind::Dialog)
        return {};
    if (auto *label = route->page->findChild<QLabel *>(QStringLiteral("titleDialogText")))
        return label->text();
    return QStringLiteral("<dialog>");
}

} // namespace prods_test
