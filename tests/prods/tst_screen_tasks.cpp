// Reads a screen starts end with their screen. Each screen that waits for the store server to
// answer a read is closed while the simulator holds its answer: the request is aborted (its
// connection freed), and nothing of the task runs after the await, so nothing is written to the
// screen that is gone and no dialog opens for it. (Writes are effects and run on: their tests sit
// with their screens.) Screens left while a function hangs for good leave no connection held:
// once the server answers again, the next request reaches it.

#include "prods_test_support.h"
#include "isolated_store.h"

#include "Screens/cmd_screen.h"
#include "Screens/init_screen.h"
#include "Screens/mesas_screen.h"
#include "Screens/prods_screen.h"
#include "platform/console.h"

#include <functional>

using namespace prods_test;

namespace {

enum class Opens { ConsumidosLoad, AddProdObservations, ProductTables, HomeComandas, Tables };

int requestsTo(StoreSimFixture &sim, const QString &function)
{
    return int(bodiesOf(sim, function).size());
}

} // namespace

class TestScreenTasks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void screenClosedDuringTheAwait_data();
    void screenClosedDuringTheAwait();
    void abandonedScreensHoldNoConnection();

private:
    QWidget *open(ShellWindow &ui, Opens which, const QString &function);

    QTemporaryDir m_support;
    StoreSimFixture m_sim{seedArguments()};
};

void TestScreenTasks::initTestCase()
{
    QVERIFY(testsupport::startIsolated(m_support, m_sim));
}

void TestScreenTasks::init()
{
    QVERIFY(resetStore(m_sim));
    openComanda(12, 4, QStringLiteral("5001"), 1);
}

// Pushes the screen and starts the task that calls `function`, held by the simulator for 3 s.
QWidget *TestScreenTasks::open(ShellWindow &ui, Opens which, const QString &function)
{
    ui.clock.advance(1000); // clear of the push guard
    StoreSimFault slow;
    slow.delayMs = 3000;
    m_sim.setFault(function, slow);
    OrderState::current().selectProduct(product(QStringLiteral("7")));
    QWidget *screen = which == Opens::ConsumidosLoad        ? static_cast<QWidget *>(new Cmd_Screen)
                      : which == Opens::AddProdObservations ? static_cast<QWidget *>(new AddProd_Screen)
                      : which == Opens::ProductTables       ? static_cast<QWidget *>(new Prods_Screen)
                      : which == Opens::HomeComandas        ? static_cast<QWidget *>(new InitScreen)
                                                            : static_cast<QWidget *>(new Mesas_Screen);
    Navigation::slidePush(ui.base, screen);
    return screen;
}

void TestScreenTasks::screenClosedDuringTheAwait_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("function");
    QTest::newRow("Consumidos: its items") << int(Opens::ConsumidosLoad) << "func_MostrarComandasItens";
    QTest::newRow("add product: observations") << int(Opens::AddProdObservations) << "func_GetObservacoes";
    QTest::newRow("products: tables") << int(Opens::ProductTables) << "func_MostrarComandasAbertas";
    QTest::newRow("home: open comandas") << int(Opens::HomeComandas) << "func_MostrarComandasAbertas";
    QTest::newRow("tables: open comandas") << int(Opens::Tables) << "func_MostrarComandasAbertas";
}

void TestScreenTasks::screenClosedDuringTheAwait()
{
    QFETCH(int, which);
    QFETCH(QString, function);
    platform::ConsoleCapture console;
    ShellWindow ui;
    const int before = requestsTo(m_sim, function);
    QPointer<QWidget> screen = open(ui, Opens(which), function);
    QVERIFY(screen);
    // The request is at the server, which holds its answer.
    QTRY_VERIFY_WITH_TIMEOUT(requestsTo(m_sim, function) > before, 5000);
    QVERIFY(platform::HttpClient::instance().inFlight() > 0);

    Navigation::popOwn(screen);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!screen);
    // Aborted, not left waiting: the connection is free well before the answer would come.
    QTRY_COMPARE_WITH_TIMEOUT(platform::HttpClient::instance().inFlight(), 0, 1500);
    // Past the simulator's delay: nothing of the task came back to life.
    QTest::qWait(100);
    ui.settle();
    QCOMPARE(ui.navigator->depth(), 1);
    QCOMPARE(ui.topPage(), static_cast<QWidget *>(ui.base));
    QVERIFY2(!console.anyContains(QStringLiteral("Erro não tratado")), qPrintable(console.lines().join(u'\n')));
    m_sim.clearFaults();
}

void TestScreenTasks::abandonedScreensHoldNoConnection()
{
    StoreSimFault hung;
    hung.hang = true;
    QVERIFY(m_sim.setFault(QStringLiteral("func_GetObservacoes"), hung));
    ShellWindow ui;
    OrderState::current().selectProduct(product(QStringLiteral("7")));
    for (int i = 0; i < 20; ++i) {
        ui.clock.advance(1000);
        QPointer<AddProd_Screen> screen = new AddProd_Screen;
        Navigation::slidePush(ui.base, screen);
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo(m_sim, QStringLiteral("func_GetObservacoes")), i + 1, 5000);
        Navigation::popOwn(screen);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!screen);
    }
    QTRY_COMPARE_WITH_TIMEOUT(platform::HttpClient::instance().inFlight(), 0, 5000);

    // The fault lifted: the next screen's request is answered at once, not after 15 s.
    QVERIFY(m_sim.clearFaults());
    ui.clock.advance(1000);
    auto *screen = new AddProd_Screen;
    Navigation::slidePush(ui.base, screen);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->obsDepartamento().empty(), 3000);
    QCOMPARE(requestsTo(m_sim, QStringLiteral("func_GetObservacoes")), 21);
}

QTEST_MAIN(TestScreenTasks)
#include "tst_screen_tasks.moc"
