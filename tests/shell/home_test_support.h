#pragma once
// The home grid in shell tests: opening it over the shell, tapping one of its cards, and what the
// store simulator was asked meanwhile (requests of a function, kitchen prints).

#include "shell_test_support.h"

#include "BaseConfigs/func_info.h"
#include "BaseConfigs/host_config.h"
#include "Screens/comanda_grid.h"
#include "Screens/init_screen.h"
#include "Widgets/navigation.h"
#include "core/repositories/cmd_repository.h"
#include "core/services/bizerba_prefs.h"
#include "core/services/config_service.h"
#include "storesimfixture.h"

#include <QSignalSpy>
#include <QtTest>

namespace hometest {

// The settings a shell test starts from: no seller identification, the whole number range, no
// logged employee, no Bizerba mode, no open comandas known.
inline void resetShellSettings()
{
    HostConfig::identificaVendedor = HostConfig::vendedorSempre = HostConfig::bloqueDigit = false;
    ConfigService::faixaInicial = 1;
    ConfigService::faixaFinal = 100000;
    FuncInfo::codFunc = 0;
    isBizerba = false;
    CmdRepository::comandasList.clear();
}

inline int countRequests(StoreSimFixture &sim, const QString &function)
{
    int n = 0;
    for (const auto &entry : sim.requests()) {
        if (QString::fromStdString(entry["path"].get<std::string>()).contains(function))
            ++n;
    }
    return n;
}

inline QStringList printedComandas(StoreSimFixture &sim)
{
    QStringList out;
    for (const auto &entry : sim.kitchenPrints())
        out << QString::fromStdString(entry["comanda"].get<std::string>());
    return out;
}

// The home grid pushed over the shell, once its comandas have arrived and past the double-tap
// guard.
inline InitScreen *openHome(ShellWindow &ui)
{
    auto *home = new InitScreen;
    QSignalSpy loaded(home, &InitScreen::loaded);
    Navigation::slidePush(ui.base, home);
    if (loaded.isEmpty())
        loaded.wait(5000);
    ui.clock.advance(600);
    return home;
}

// A tap on the card of comanda `number`, scrolled into view first.
inline void tapCard(InitScreen *home, const QString &number)
{
    auto *model = home->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->at(row)->numComanda == number) {
            const QModelIndex index = model->index(row);
            home->grid()->scrollTo(index);
            QTest::mouseClick(home->grid()->viewport(), Qt::LeftButton, {}, home->grid()->visualRect(index).center());
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no card ") + number));
}

} // namespace hometest
