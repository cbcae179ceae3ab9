// Weighing on a Bizerba terminal: the add-product screen drives the Bizerba scale through the
// host's real "bizerba" dispatcher over the OPOS stand-in, posts the weighed item to the store
// simulator and prints its label; a label that fails is logged and shown in the message bar; an
// insert whose screen is left by "Início" before the answer still counts and labels its item.

#include "bizerba_test_support.h"
#include "prods_test_support.h"

#include "ball/ball_prefs.h"
#include "ball/bizerba_ball.h"
#include "ball/bizerba_scale_log.h"
#include "ball/serial_ball.h"
#include "core/repositories/tara_repository.h"
#include "held_connections.h"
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
    void inicioDuringTheInsert_data();
    void inicioDuringTheInsert();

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

void TestWeighingBizerba::inicioDuringTheInsert_data()
{
    QTest::addColumn<QString>("fault"); // late, lost (the line lands, its answer does not), queued
    QTest::newRow("late answer") << "late";
    QTest::newRow("answer lost, the line is read back") << "lost";
    QTest::newRow("waiting for a connection") << "queued";
}

void TestWeighingBizerba::inicioDuringTheInsert()
{
    QFETCH(QString, fault);
    ShellWindow ui;
    HostFixture host;
    SimFixture sim(QJsonObject{{"weights", QJsonArray{"250"}}, {"spool", host.folder.path("spool")}});
    HeldConnections held(m_sim);
    AddProd_Screen *screen = weighUntilStable(ui, QStringLiteral("31"));
    QVERIFY(screen);
    QPointer<AddProd_Screen> guard = screen;
    StoreSimFault f;
    f.delayMs = fault == u"late" ? 800 : 0;
    f.dropAfterApply = fault == u"lost";
    QVERIFY(m_sim.setFault(QStringLiteral("func_InserirComanda"), f));
    if (fault == u"lost") {
        // The read that looks for the line comes while the screen is still there.
        StoreSimFault slowRead;
        slowRead.delayMs = 800;
        QVERIFY(m_sim.setFault(QStringLiteral("func_MostrarComandasItens"), slowRead));
    }
    if (fault == u"queued")
        QVERIFY(held.hold());
    const qsizetype reads = bodiesOf(m_sim, QStringLiteral("func_MostrarComandasItens")).size();
    screen->confirmButton()->click();
    if (fault == u"queued")
        QVERIFY(until(ui, [] { return platform::HttpClient::instance().waiting() == 1; }));
    else
        QVERIFY(until(ui, [&] { return inserts().size() == 1; }));
    if (fault == u"lost")
        QVERIFY(until(ui, [&] { return bodiesOf(m_sim, QStringLiteral("func_MostrarComandasItens")).size() > reads; }));

    // "Início" before the answer: the screen goes at once.
    screen->findChild<QPushButton *>(QStringLiteral("menu_home"))->click();
    QVERIFY(until(ui, [&] { return !guard; }));
    QCOMPARE(ui.navigator->routeNames(), QStringList{"InitScreen"});
    held.release();

    // The line is on the comanda once, counted, and its label printed.
    QVERIFY(until(ui, [] { return !printed().isEmpty(); }));
    const QString label = printed().join('\n');
    for (const char *field : {"^[73;QUEIJO PRATO", "^[1;0,250", "^[226;Comanda nº 12"})
        QVERIFY2(label.contains(QString::fromUtf8(field)), field);
    QCOMPARE(LocalCmd::qtdeItens, 2);
    QCOMPARE(LocalCmd::numComanda, 0);
    QCOMPARE(inserts().size(), 1);
    QCOMPARE(bodiesOf(m_sim, QStringLiteral("func_MostrarComandasItens")).size() - reads, qsizetype(fault == u"lost" ? 1 : 0));
    // Nothing was popped for the screen that went.
    ui.settle();
    QCOMPARE(ui.navigator->routeNames(), QStringList{"InitScreen"});
    QVERIFY(BizerbaScaleLog::read().isEmpty());
}

QTEST_MAIN(TestWeighingBizerba)
#include "tst_weighing_bizerba.moc"
