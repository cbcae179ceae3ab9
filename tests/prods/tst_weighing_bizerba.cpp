// Weighing on a Bizerba terminal: the add-product screen drives the Bizerba scale through the
// host's real "bizerba" dispatcher over the OPOS stand-in, posts the weighed item to the store
// simulator and prints its label; a label that fails is logged and shown in the message bar.

#include "bizerba_test_support.h"
#include "prods_test_support.h"

#include "ball/ball_prefs.h"
#include "ball/bizerba_ball.h"
#include "ball/bizerba_scale_log.h"
#include "ball/serial_ball.h"
#include "core/repositories/tara_repository.h"
#include "platform/ui/message_bar_host.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>

using namespace prods_test;

class TestWeighingBizerba : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void weighsPostsAndPrintsTheLabel();
    void labelFailureIsLoggedAndShown();

private:
    AddProd_Screen *weighUntilStable(ShellWindow &ui, const QString &code);
    template<typename F>
    bool until(ShellWindow &ui, F ready, int ms = 6000)
    {
        for (int t = 0; t < ms; t += 20) {
            if (ready())
                return true;
            QTest::qWait(1);
            ui.clock.advance(20);
        }
        // The simulator and the host answer in real time: on a busy machine they get a few real
        // seconds more once the clock's budget is spent.
        return QTest::qWaitFor(ready, 5000);
    }
    QStringList inserts() { return bodiesOf(m_sim, QStringLiteral("func_InserirComanda")); }

    QTemporaryDir m_support;
    StoreSimFixture m_sim{seedArguments()};
};

void TestWeighingBizerba::initTestCase()
{
    qunsetenv("QUILLO_STORE_CREDENTIALS");
    QVERIFY(m_sim.start());
}

void TestWeighingBizerba::init()
{
    QVERIFY(resetStore(m_sim));
    TaraRepository taras;
    platform::waitFor(taras.retornaTaras());
    openComanda(12, 4, QStringLiteral("5001"), 1);
    OrderState::current().presetLabelQuantity(QString());
}

void TestWeighingBizerba::cleanup()
{
    isBizerba = false;
    BallPrefs::ballOn = false;
    BizerbaBall::connected = false;
    BizerbaBall::peso.clear();
    BizerbaBall::taraG = 0;
    BizerbaBall::price = 0;
}

AddProd_Screen *TestWeighingBizerba::weighUntilStable(ShellWindow &ui, const QString &code)
{
    isBizerba = true;
    BallPrefs::ballOn = true;
    if (!platform::waitFor(BizerbaBall::connectTo()))
        return nullptr;
    ui.clock.advance(1000);
    OrderState::current().selectProduct(product(code));
    auto *screen = new AddProd_Screen;
    Navigation::slidePush(ui.base, screen);
    ui.settle();
    if (!screen->pesando() || screen->pesagem().periodoMs() != 1000 || screen->pesagem().filtroPeso().leituras() != 2)
        return nullptr;
    if (!until(ui, [&] { return screen->confirmButton()->isEnabled(); }))
        return nullptr;
    return screen;
}

void TestWeighingBizerba::weighsPostsAndPrintsTheLabel()
{
    ShellWindow ui;
    HostFixture host;
    SimFixture sim(QJsonObject{{"weights", QJsonArray{"250"}}, {"spool", host.folder.path("spool")}});
    AddProd_Screen *screen = weighUntilStable(ui, QStringLiteral("31"));
    QVERIFY(screen);
    // The scale got this product's tare ("0,040") and price with each full send.
    QCOMPARE(BizerbaBall::taraG, 40);
    QCOMPARE(BizerbaBall::price, 43.63);
    QCOMPARE(screen->quantityField()->text(), QStringLiteral("0.250"));
    QPointer<AddProd_Screen> guard = screen;
    screen->confirmButton()->click();
    QVERIFY(until(ui, [&] { return !guard; }));
    QCOMPARE(inserts().size(), 1);
    QVERIFY(until(ui, [] { return !printed().isEmpty(); }));
    const QString label = printed().join('\n');
    for (const char *field : {"^[73;QUEIJO PRATO", "^[1;0,250", "^[9;0,040", "^[5;43,63", "^[7;10,91", "^[226;Comanda nº 12"})
        QVERIFY2(label.contains(QString::fromUtf8(field)), field);
    // Closing zeroed price and tare on the scale.
    QVERIFY(until(ui, [] { return BizerbaBall::taraG == 0 && BizerbaBall::price == 0; }));
    QVERIFY(BizerbaScaleLog::read().isEmpty());
}

void TestWeighingBizerba::labelFailureIsLoggedAndShown()
{
    ShellWindow ui;
    HostFixture host;
    SimFixture sim(QJsonObject{{"weights", QJsonArray{"612"}},
                               {"printer", QJsonObject{{"members", QJsonObject{{"PageModePrint", QJsonObject{{"hresult", "0x80004005"}}}}}}}});
    AddProd_Screen *screen = weighUntilStable(ui, QStringLiteral("30"));
    QVERIFY(screen);
    QPointer<AddProd_Screen> guard = screen;
    screen->confirmButton()->click();
    QVERIFY(until(ui, [&] { return !guard; }));
    // The item is on the comanda; its label is not, and the attendant is told.
    QCOMPARE(inserts().size(), 1);
    QCOMPARE(LocalCmd::qtdeItens, 2);
    platform::ui::MessageBarHost *bar = nullptr;
    QVERIFY(until(ui, [&] {
        bar = ui.window->findChild<platform::ui::MessageBarHost *>();
        return bar && !bar->currentText().isEmpty();
    }));
    QVERIFY2(bar->currentText().startsWith(QStringLiteral("Falha ao imprimir a etiqueta: ")), qPrintable(bar->currentText()));
    QVERIFY(BizerbaScaleLog::read().contains(QStringLiteral("] printLabel\n")));
}

QTEST_MAIN(TestWeighingBizerba)
#include "tst_weighing_bizerba.moc"
