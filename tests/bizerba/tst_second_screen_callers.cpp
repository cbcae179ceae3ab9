// The order screens driving the customer screen, in Bizerba mode, through the host's real
// dispatcher and customer-window state, with the items from the store simulator: the home grid
// shows the video, opening a comanda and the consumed-items screen show its items and total,
// "Início" brings the video back.

#include "bizerba_test_support.h"
#include "../support/order_state_support.h"
#include "shell_test_support.h"

#include "BaseConfigs/func_info.h"
#include "BaseConfigs/host_config.h"
#include "BaseConfigs/local_cmd.h"
#include "Screens/cmd_screen.h"
#include "Screens/comanda_grid.h"
#include "Screens/init_screen.h"
#include "Screens/main_screen.h"
#include "Screens/prods_screen.h"
#include "core/repositories/cmd_repository.h"
#include "core/services/bizerba_prefs.h"
#include "core/services/config_service.h"
#include "platform/preferences.h"
#include "secondscreen.h"
#include "storesimfixture.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using engine::Value;

namespace {

// The customer-screen calls only.
struct Recorder : CallRecorder
{
    using CallRecorder::CallRecorder;
    QStringList methods() const { return CallRecorder::methods(QStringLiteral("secondScreen")); }
    Value lastPayload() const
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->method == QLatin1String("secondScreenConsumidos"))
                return it->arguments.find(QStringLiteral("args"));
        return {};
    }
};

QPushButton *menuButton(QWidget *page, const char *picture)
{
    return page->findChild<QPushButton *>(QStringLiteral("menu_") + QLatin1String(picture));
}

} // namespace

class TestSecondScreenCallers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qunsetenv("QUILLO_STORE_CREDENTIALS");
        QVERIFY(m_sim.start());
    }

    void init()
    {
        QVERIFY(m_sim.reset());
        HostConfig::hostname = m_sim.address();
        HostConfig::banco = QStringLiteral("T");
        HostConfig::identificaVendedor = HostConfig::vendedorSempre = HostConfig::bloqueDigit = false;
        HostConfig::usaTaxaServico = false;
        ConfigService::faixaInicial = 1;
        ConfigService::faixaFinal = 100000;
        FuncInfo::codFunc = 0;
        m_order.renew();
        CmdRepository::comandasList.clear();
    }

    void cleanup()
    {
        isBizerba = false;
    }

    void aComandaOnTheCustomerScreen();

private:
    StoreSimFixture m_sim;
    FreshOrder m_order;
};

void TestSecondScreenCallers::aComandaOnTheCustomerScreen()
{
    CustomerWindow window{QString()};
    BizerbaServices services;
    services.secondScreen = &window;
    HostFixture host(std::move(services));
    platform::Preferences::instance().reload();
    Recorder recorder(host.messenger.hostEnd());
    isBizerba = true;

    ShellWindow ui;
    // The home grid starts on the video.
    auto *home = new InitScreen;
    QSignalSpy loaded(home, &InitScreen::loaded);
    Navigation::slidePush(ui.base, home);
    QVERIFY(loaded.count() || loaded.wait(5000));
    QTRY_COMPARE(recorder.methods(), QStringList{"secondScreenVideo"});
    ui.clock.advance(600);

    // Opening comanda 12: the product screen shows its items, newest first, and the total.
    auto *model = home->model();
    int row = -1;
    for (int i = 0; i < model->rowCount(); ++i)
        if (model->at(i)->numComanda == QLatin1String("12"))
            row = i;
    QVERIFY(row >= 0);
    const QModelIndex index = model->index(row);
    home->grid()->scrollTo(index);
    QTest::mouseClick(home->grid()->viewport(), Qt::LeftButton, {}, home->grid()->visualRect(index).center());
    auto *products = qobject_cast<Prods_Screen *>(ui.topPage());
    QVERIFY(products);
    QTRY_COMPARE(recorder.methods(), (QStringList{"secondScreenVideo", "secondScreenConsumidos"}));
    const Value shown = recorder.lastPayload();
    QCOMPARE(shown.find(QStringLiteral("comanda")), Value("12"));
    QCOMPARE(shown.find(QStringLiteral("mesa")), Value("4"));
    QVERIFY(!shown.find(QStringLiteral("items")).toList().isEmpty());
    QCOMPARE(window.ReadyReply().find(QStringLiteral("mode")), Value("consumidos"));
    ui.clock.advance(600);

    // "Consumidos": the consumed-items screen sends the items it loaded, the same payload.
    menuButton(products, "consumidos")->click();
    auto *consumed = qobject_cast<Cmd_Screen *>(ui.topPage());
    QVERIFY(consumed);
    QTRY_COMPARE(recorder.methods().size(), 3);
    QCOMPARE(recorder.methods().last(), QStringLiteral("secondScreenConsumidos"));
    QCOMPARE(recorder.lastPayload(), shown);
    QCOMPARE(int(consumed->itens().size()), int(shown.find(QStringLiteral("items")).toList().size()));
    ui.clock.advance(600);

    // "Início": back to the video, and the new home grid asks for it too.
    menuButton(consumed, "home")->click();
    QTRY_COMPARE(ui.navigator->routeNames(), QStringList{"InitScreen"});
    QTRY_COMPARE(recorder.methods().mid(3), (QStringList{"secondScreenVideo", "secondScreenVideo"}));
    QCOMPARE(window.ReadyReply().find(QStringLiteral("mode")), Value("video"));
}

QTEST_MAIN(TestSecondScreenCallers)
#include "tst_second_screen_callers.moc"
