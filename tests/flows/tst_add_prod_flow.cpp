// Adding a product, as its flow decides it without any widget, against the store simulator: the
// checks of Confirm in their order, what the insert carries, how each kind of reply ends, the
// one-confirmation guard and Cancel, an insert whose screen goes before its answer, the
// observations and the opening with a scale label.

#include "flow_test_support.h"
#include "held_connections.h"
#include "isolated_store.h"
#include "order_state_support.h"

#include "BaseConfigs/func_info.h"
#include "BaseConfigs/host_config.h"
#include "BaseConfigs/local_cmd.h"
#include "ball/ball_prefs.h"
#include "core/flows/add_prod_flow.h"
#include "core/services/bizerba_prefs.h"
#include "platform/preferences.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using flowtest::FakeTela;
using nlohmann::ordered_json;

namespace {

// Products of the seed: 7 "coca lata" UN 6.5 (department 2), 30 "Banana" KG 4.99, 112 KG at 0,
// 5 UN at "abc".
Prods produto(const QString &cod, const QString &unidade, const QString &preco, const QString &depart)
{
    // Price and unit are passed as text, so rows can give the flow prices that are not numbers,
    // such as "abc". The description is "P" plus the code.
    Prods p;
    p.codProd = cod;
    p.descricao = QStringLiteral("P") + cod;
    p.flgUnidadeVenda = unidade;
    p.vlrPrecoReal = preco;
    p.codDepart = depart;
    return p;
}

} // namespace

class TestAddProdFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void checks_data();
    void checks();
    void insertCarriesTheEntry();
    void replies_data();
    void replies();
    void oneConfirmationAtATime();
    void insertOutlivesItsScreen_data();
    void insertOutlivesItsScreen();
    void cancel();
    void presetsOfAScreenGoneAreDropped();
    void openingWithAScaleLabel();

private:
    // Every flow shares the test's quantity controller and fake screen, and it is opened with
    // abrir() before it is returned.
    std::unique_ptr<AddProdFlow> make(const Prods &p);
    QStringList inserts() { return flowtest::bodiesOf(m_sim, QStringLiteral("func_InserirComanda")); }

    // Holds the files of the isolated start made in initTestCase.
    QTemporaryDir m_support;
    StoreSimFixture m_sim{{QStringLiteral("--seed"), QStringLiteral(PRODS_SEED)}};
    platform::TextController m_quantidade;
    std::shared_ptr<FakeTela> m_tela;
    FreshOrder m_order;
};

// The isolated setup is made once for the whole test case; init resets the state before each row.
void TestAddProdFlow::initTestCase()
{
    QVERIFY(testsupport::startIsolated(m_support, m_sim));
}

// HostConfig, FuncInfo, LocalCmd and the other settings are process-wide, so each row first resets
// the simulator and then sets them all again.
void TestAddProdFlow::init()
{
    QVERIFY(m_sim.reset());
    HostConfig::hostname = m_sim.address();
    HostConfig::banco = QStringLiteral("T");
    HostConfig::impAtiva = true;
    HostConfig::notShowKds = HostConfig::usaTaxaServico = HostConfig::taxa = false;
    FuncInfo::codFunc = 0;
    isBizerba = false;
    BallPrefs::ballOn = false;
    m_order.renew();
    // Opens comanda 12 with 4 as the header's MESA. The third argument is the starting item count,
    // as the later values of LocalCmd::qtdeItens show: 1, then 2 after an insert, and 7 for
    // comanda 13.
    m_order.state().openComanda(12, 4, 1, QString());
    m_quantidade.setText(QStringLiteral("1"));
    m_tela = std::make_shared<FakeTela>();
}

std::unique_ptr<AddProdFlow> TestAddProdFlow::make(const Prods &p)
{
    auto flow = std::make_unique<AddProdFlow>(p, m_quantidade, [] { return true; }, m_tela);
    flow->abrir();
    return flow;
}

// A comanda of 0 means none is open. The rows reveal the order of the checks: decimal comma,
// minimum quantity, price above zero, an open comanda, and then a whole quantity for UN products.
void TestAddProdFlow::checks_data()
{
    QTest::addColumn<QString>("unidade");
    QTest::addColumn<QString>("preco");
    QTest::addColumn<QString>("quantidade");
    QTest::addColumn<qint64>("comanda");
    QTest::addColumn<QString>("message"); // "" = posted
    // Each row breaks one check and passes the ones before it; the first rows also break later
    // ones, so the order is what is tested.
    QTest::newRow("comma before all") << "UN" << "0" << "1,5" << qint64(0) << "Favor utilizar ' . '";
    // Text that is not a number reads as quantity 0, so it fails the minimum before the price is
    // checked.
    QTest::newRow("not a number is 0") << "KG" << "0" << "abc" << qint64(0) << "A quantidade do produto não pode ser menor que 0.001";
    QTest::newRow("0.0009") << "KG" << "0" << "0.0009" << qint64(0) << "A quantidade do produto não pode ser menor que 0.001";
    QTest::newRow("price 0") << "UN" << "0" << "1.5" << qint64(0) << "Produto com o valor igual ou menor a 0 não pode ser inserido na comanda.";
    QTest::newRow("price abc") << "UN" << "abc" << "1" << qint64(12) << "Produto com o valor igual ou menor a 0 não pode ser inserido na comanda.";
    QTest::newRow("no comanda") << "UN" << "6.5" << "1.5" << qint64(0) << "Comanda inválida. Selecione uma comanda.";
    // A trailing dot counts as not whole.
    QTest::newRow("unit 2.") << "UN" << "6.5" << "2." << qint64(12) << "Produto vendido por unidade, favor verificar!";
    QTest::newRow("unit 1.5") << "UN" << "6.5" << "1.5" << qint64(12) << "Produto vendido por unidade, favor verificar!";
    QTest::newRow("0.001 by the kilogram passes") << "KG" << "4.99" << "0.001" << qint64(12) << "";
    QTest::newRow("whole unit passes") << "UN" << "6.5" << "2" << qint64(12) << "";
}

void TestAddProdFlow::checks()
{
    QFETCH(QString, unidade);
    QFETCH(QString, preco);
    QFETCH(QString, quantidade);
    QFETCH(qint64, comanda);
    QFETCH(QString, message);
    if (comanda == 0)
        m_order.state().inicio();
    else
        m_order.state().openComanda(comanda, 4, 1, QString());
    // Products sold by KG use the seed's code 30, and all others use code 7.
    auto flow = make(produto(unidade == QLatin1String("KG") ? QStringLiteral("30") : QStringLiteral("7"), unidade, preco, "2"));
    m_quantidade.setText(quantidade);
    QSignalSpy ended(flow.get(), &AddProdFlow::confirmEnded);
    QSignalSpy closing(flow.get(), &AddProdFlow::fecharPedido);
    platform::waitFor(flow->confirmar());
    // A passing row leaves no dialog, posts one insert, emits fecharPedido and raises the item
    // count from 1 to 2. Confirm stays taken, so liberado() is false.
    if (message.isEmpty()) {
        QCOMPARE(m_tela->titles, QStringList());
        QCOMPARE(inserts().size(), 1);
        QCOMPARE(closing.size(), 1);
        QCOMPARE(LocalCmd::qtdeItens, 2);
        QVERIFY(!flow->liberado());
        return;
    }
    // A refused row shows only its message, ends the confirmation, posts nothing and frees Confirm
    // for another try.
    QCOMPARE(m_tela->titles, QStringList{message});
    QCOMPARE(ended.size(), 1);
    QCOMPARE(closing.size(), 0);
    QVERIFY(flow->liberado());
    QCOMPARE(inserts().size(), 0);
    QCOMPARE(LocalCmd::qtdeItens, 1);
}

void TestAddProdFlow::insertCarriesTheEntry()
{
    FuncInfo::codFunc = 12;
    auto flow = make(produto("7", "UN", "6.5", "2"));
    // A screen under another add-product screen reads its own quantity, not the keypad's.
    flow->setLeitorQuantidade([] { return QStringLiteral("3"); });
    m_quantidade.setText(QStringLiteral("9"));
    QSignalSpy loaded(flow.get(), &AddProdFlow::presetsLoaded);
    // The presets load through a task spawned with the flow as its screen, and the spy waits up to
    // 5 s for them.
    platform::spawnForScreen(flow.get(), [&] { return flow->loadPresets(); });
    QVERIFY(loaded.wait(5000));
    QStringList presets;
    for (const auto &obs : flow->obsDepartamento())
        presets << obs->observacao;
    QCOMPARE(presets, (QStringList{"SEM GELO", "COM LIMAO"}));
    // Adding index 1 a second time brings the duplicate dialog. OBS keeps the order of adding, so
    // COM LIMAO comes before SEM GELO, followed by the typed text, all joined by ", ".
    flow->addPreset(1);
    flow->addPreset(0);
    flow->addPreset(1);
    QCOMPARE(m_tela->titles, QStringList{QStringLiteral("Essa observação já foi adicionada.")});
    flow->obsController().setText(QStringLiteral("gelo a parte"));
    platform::waitFor(flow->confirmar());
    QCOMPARE(inserts().size(), 1);
    const ordered_json item = ordered_json::parse(inserts().front().toStdString())[1][0];
    QCOMPARE(item["NUM_COMANDA"].get<std::string>(), std::string("12"));
    QCOMPARE(item["COD_PROD"].get<std::string>(), std::string("7"));
    QCOMPARE(item["VLR_QTDE"].get<std::string>(), std::string("3"));
    // VLR_QTDE comes from the flow's own reader (3, not the keypad's 9), and 3 × 6.5 gives 19.5.
    // COD_VEND is FuncInfo::codFunc.
    QCOMPARE(item["VLR_TOTAL"].get<std::string>(), std::string("19.5"));
    QCOMPARE(item["OBS"].get<std::string>(), std::string("COM LIMAO, SEM GELO, gelo a parte"));
    QCOMPARE(item["COD_VEND"].get<int>(), 12);
    // The body's first array holds the header, and its second holds the items.
    const ordered_json header = ordered_json::parse(inserts().front().toStdString())[0][0];
    QCOMPARE(header["MESA"].get<int>(), 4);
}

// With "body" the simulator answers with that body; with "drop" it closes without answering. A
// server message gets a prefix and "!", a null one becomes "Verifique o servidor!!", and anything
// else shows kFalhaServidor.
void TestAddProdFlow::replies_data()
{
    QTest::addColumn<QString>("kind"); // body, drop
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    const QString server = QString::fromUtf8(AddProdFlow::kFalhaServidor);
    QTest::newRow("server text") << "body" << QByteArray(R"({"result":["Comanda bloqueada"]})")
                                 << "Falha ao adicionar produto:Comanda bloqueada!";
    QTest::newRow("null message") << "body" << QByteArray(R"({"result":[null]})") << "Falha ao adicionar produto:Verifique o servidor!!";
    QTest::newRow("not JSON") << "body" << QByteArray("<html>500</html>") << server;
    QTest::newRow("dropped") << "drop" << QByteArray() << server;
}

void TestAddProdFlow::replies()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    StoreSimFault fault;
    fault.drop = kind == QLatin1String("drop");
    if (kind == QLatin1String("body"))
        fault.body = body;
    QVERIFY(m_sim.setFault(QStringLiteral("func_InserirComanda"), fault));
    auto flow = make(produto("7", "UN", "6.5", "2"));
    QSignalSpy closing(flow.get(), &AddProdFlow::fecharPedido);
    flow->obsController().setText(QStringLiteral("sem gelo"));
    platform::waitFor(flow->confirmar());
    // A failed insert shows one dialog, frees Confirm, does not emit fecharPedido and leaves the
    // item count at 1.
    QCOMPARE(m_tela->titles, QStringList{message});
    QVERIFY(flow->liberado());
    QCOMPARE(closing.size(), 0);
    QCOMPARE(LocalCmd::qtdeItens, 1);

    // Confirm again once the server answers: the typed observation went into the list once.
    QVERIFY(m_sim.clearFaults());
    platform::waitFor(flow->confirmar());
    QCOMPARE(closing.size(), 1);
    QCOMPARE(LocalCmd::qtdeItens, 2);
    const ordered_json item = ordered_json::parse(inserts().back().toStdString())[1][0];
    QCOMPARE(item["OBS"].get<std::string>(), std::string("sem gelo"));
}

void TestAddProdFlow::oneConfirmationAtATime()
{
    StoreSimFault slow;
    // The 300 ms delay keeps the first insert running while the second confirmar() is tried.
    slow.delayMs = 300;
    QVERIFY(m_sim.setFault(QStringLiteral("func_InserirComanda"), slow));
    auto flow = make(produto("7", "UN", "6.5", "2"));
    QSignalSpy closing(flow.get(), &AddProdFlow::fecharPedido);
    auto first = flowtest::start(flow->confirmar());
    auto second = flowtest::start(flow->confirmar());
    // The second task has already ended without any wait, so the guard turned it away instead of
    // queuing it.
    QVERIFY(*second);
    // The line may still land: Cancel is refused while the insert runs.
    QVERIFY(!flow->cancelar());
    QCOMPARE(closing.size(), 0);
    // QTRY_VERIFY spins the event loop until the delayed insert ends.
    QTRY_VERIFY(*first);
    QCOMPARE(inserts().size(), 1);
    QCOMPARE(closing.size(), 1);
    QCOMPARE(LocalCmd::qtdeItens, 2);
    // A confirmed item keeps Confirm taken: the closing screen posts nothing more.
    platform::waitFor(flow->confirmar());
    QCOMPARE(inserts().size(), 1);
}

void TestAddProdFlow::insertOutlivesItsScreen_data()
{
    // "late" delays the answer by 400 ms, "lost" applies the insert but drops the answer, and
    // "queued" holds connections so that the request waits in the client. Row "other" opens
    // comanda 13 with 7 items, and a late answer for 12 must leave that count alone.
    QTest::addColumn<QString>("fault"); // late, lost (the line lands, no answer), queued
    QTest::addColumn<QString>("then");  // what the terminal does before the answer
    QTest::addColumn<qint64>("count");  // LocalCmd.qtdeItens at the end
    QTest::newRow("late answer") << "late" << "" << qint64(2);
    QTest::newRow("answer lost, the line is read back") << "lost" << "" << qint64(2);
    QTest::newRow("waiting for a connection") << "queued" << "" << qint64(2);
    QTest::newRow("late answer after Início") << "late" << "inicio" << qint64(2);
    QTest::newRow("late answer, another comanda open") << "late" << "other" << qint64(7);
}

void TestAddProdFlow::insertOutlivesItsScreen()
{
    // The screen's task runs Confirm; the screen (its task, its flow) goes before the answer.
    QFETCH(QString, fault);
    QFETCH(QString, then);
    QFETCH(qint64, count);
    HeldConnections held(m_sim);
    StoreSimFault f;
    f.delayMs = fault == u"late" ? 400 : 0;
    f.dropAfterApply = fault == u"lost";
    QVERIFY(m_sim.setFault(QStringLiteral("func_InserirComanda"), f));
    if (fault == u"lost") {
        // The read that looks for the line comes while the screen is still there.
        StoreSimFault slowRead;
        // The delay keeps the read-back pending until after the screen and the flow have been
        // reset.
        slowRead.delayMs = 800;
        QVERIFY(m_sim.setFault(QStringLiteral("func_MostrarComandasItens"), slowRead));
    }
    if (fault == u"queued")
        QVERIFY(held.hold());
    // Reads made earlier are counted so that only new ones are compared at the end.
    const qsizetype before = flowtest::bodiesOf(m_sim, QStringLiteral("func_MostrarComandasItens")).size();
    // A separate QObject owns the spawned task as its screen. Resetting it, and then the flow,
    // removes both before the answer arrives.
    auto screen = std::make_unique<QObject>();
    auto flow = make(produto("7", "UN", "6.5", "2"));
    platform::spawnForScreen(screen.get(), [&] { return flow->confirmar(); });
    // While connections are held, the insert never reaches the simulator, so the client's waiting
    // count shows that it was sent.
    if (fault == u"queued")
        QTRY_COMPARE(platform::HttpClient::instance().waiting(), 1);
    else
        QTRY_COMPARE(inserts().size(), 1);
    if (fault == u"lost")
        QTRY_VERIFY(flowtest::bodiesOf(m_sim, QStringLiteral("func_MostrarComandasItens")).size() > before);
    screen.reset();
    flow.reset();
    if (then == u"inicio")
        m_order.state().inicio();
    else if (then == u"other")
        m_order.state().openComanda(13, 0, 7, QString());
    held.release();

    // Counted once its answer (or the line read back) is in, whatever the screen did.
    QTRY_COMPARE(LocalCmd::qtdeItens, count);
    // Once nothing is in flight, a further 50 ms wait and a second look would catch an item
    // counted twice.
    QTRY_COMPARE(platform::HttpClient::instance().inFlight(), 0);
    QTest::qWait(50);
    QCOMPARE(LocalCmd::qtdeItens, count);
    QCOMPARE(inserts().size(), 1);
    // The line that was lost on the way was looked for, and only then.
    QCOMPARE(int(flowtest::bodiesOf(m_sim, QStringLiteral("func_MostrarComandasItens")).size() - before), fault == u"lost" ? 1 : 0);
    // No dialog appears for an answer that comes after its screen has gone.
    QVERIFY(m_tela->titles.isEmpty());
}

void TestAddProdFlow::cancel()
{
    auto flow = make(produto("7", "UN", "6.5", "2"));
    QSignalSpy closing(flow.get(), &AddProdFlow::fecharPedido);
    // Cancel before any insert is granted: the comanda stays open, fecharPedido is emitted once,
    // and nothing is posted.
    QVERIFY(flow->cancelar());
    QVERIFY(LocalCmd::cmdAberta);
    QCOMPARE(closing.size(), 1);
    QCOMPARE(inserts().size(), 0);
}

void TestAddProdFlow::presetsOfAScreenGoneAreDropped()
{
    StoreSimFault slow;
    // The 200 ms delay lets the screen be marked as not shown before the presets arrive. They are
    // then dropped, and mudou is never emitted.
    slow.delayMs = 200;
    QVERIFY(m_sim.setFault(QStringLiteral("func_GetObservacoes"), slow));
    auto flow = make(produto("7", "UN", "6.5", "2"));
    QSignalSpy changed(flow.get(), &AddProdFlow::mudou);
    auto done = flowtest::start(flow->loadPresets());
    m_tela->shown = false;
    QTRY_VERIFY(*done);
    QVERIFY(flow->obsDepartamento().empty());
    QCOMPARE(changed.size(), 0);
}

void TestAddProdFlow::openingWithAScaleLabel()
{
    // A scanned scale label's quantity is shown instead of "1" and used once.
    m_order.state().presetLabelQuantity(QStringLiteral("0.750"));
    m_quantidade.setText(QStringLiteral("5"));
    auto flow = make(produto("30", "KG", "4.99", "1"));
    QCOMPARE(m_quantidade.text(), QStringLiteral("0.750"));
    // After opening, LocalCmd::qtdeEtiqueta is empty and no weighing runs, which is why the next
    // opening shows "1" again.
    QCOMPARE(LocalCmd::qtdeEtiqueta, QString());
    QVERIFY(!flow->pesagem().pesando());
    auto next = make(produto("30", "KG", "4.99", "1"));
    QCOMPARE(m_quantidade.text(), QStringLiteral("1"));
}

// QTEST_GUILESS_MAIN provides the event loop that the network replies and QTRY waits need, without
// widgets.
QTEST_GUILESS_MAIN(TestAddProdFlow)
#include "tst_add_prod_flow.moc"
