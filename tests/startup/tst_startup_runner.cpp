// The start-up runner without any widget: what it tells its view (only the phase that changed),
// the countdown on the application clock, overlapping runs, and errors that escape its tasks.

#include "startup_test_support.h"

#include "Splash_Screen/splash_state.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/errors.h"

#include <QSignalSpy>
#include <QTest>

using namespace platform;

namespace {

class FakeScreen : public ScreenContext
{
public:
    bool mounted() const override { return shown; }
    void showTitleDialog(const QString &title) override { dialogs << title; }
    bool shown = true;
    QStringList dialogs;
};

QCoro::Task<> succeed()
{
    co_return;
}

QCoro::Task<> waitThen(std::shared_ptr<Event> gate, std::exception_ptr error)
{
    co_await *gate;
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<> throwLater()
{
    throw AppError(QStringLiteral("falha solta"));
    co_return;
}

// A runner whose steps all succeed at once unless `behaviour` says otherwise.
struct Runner
{
    TestFolders folders;
    InstalledClock installed;
    std::shared_ptr<FakeScreen> screen = std::make_shared<FakeScreen>();
    std::map<QString, std::function<QCoro::Task<>()>> behaviour;
    std::map<QString, int> calls;
    std::unique_ptr<SplashScreenState> state;

    void start()
    {
        SplashSeams seams;
        seams.machineId = [] { return QByteArray("maquina"); };
        seams.ajustarFases = [this](Fases &fases) {
            for (auto &fase : fases) {
                for (auto &etapa : fase.etapas) {
                    const QString label = etapa->label;
                    etapa->action = [this, label]() -> QCoro::Task<> {
                        ++calls[label];
                        if (auto it = behaviour.find(label); it != behaviour.end())
                            return it->second();
                        return succeed();
                    };
                }
            }
        };
        state = std::make_unique<SplashScreenState>(screen, seams);
        state->start();
        settle();
    }
};

} // namespace

class TestStartupRunner : public QObject
{
    Q_OBJECT

private slots:
    // A step that ends tells the view about its own phase only; the end asks for the home screen once.
    void aStepTellsOnlyItsPhaseAndTheEndOpensOnce()
    {
        Runner r;
        auto gate = std::make_shared<Event>();
        r.behaviour[QStringLiteral("Taras")] = [gate] { return waitThen(gate, nullptr); };
        r.start();
        QSignalSpy fases(r.state.get(), &SplashScreenState::faseMudou);
        QSignalSpy painel(r.state.get(), &SplashScreenState::painelMudou);
        QSignalSpy abrir(r.state.get(), &SplashScreenState::abrirAppPedido);
        QCOMPARE(r.state->fases()[2].finalizadas(), 6);

        gate->set();
        settle();
        QCOMPARE(fases.size(), 3); // "Taras" ended, then "Conectando balança" began and ended
        QCOMPARE(fases.at(0).at(0).toInt(), 2);
        QCOMPARE(fases.at(1).at(0).toInt(), 3);
        QCOMPARE(fases.at(2).at(0).toInt(), 3);
        QCOMPARE(painel.size(), 0);
        QCOMPARE(abrir.size(), 1);
        QVERIFY(!r.state->executando());
    }

    void warningsCountDownOnTheClockAndARetryStopsIt()
    {
        Runner r;
        r.behaviour[QStringLiteral("Digitais")] = [] {
            auto open = std::make_shared<Event>();
            open->set();
            return waitThen(open, std::make_exception_ptr(ConnectionError(QStringLiteral("refused"))));
        };
        r.start();
        QSignalSpy contagem(r.state.get(), &SplashScreenState::contagemMudou);
        QSignalSpy abrir(r.state.get(), &SplashScreenState::abrirAppPedido);
        QVERIFY(r.state->avisosVisiveis());
        QVERIFY(r.state->contagemAtiva());
        r.installed.clock.advance(2000);
        QCOMPARE(contagem.size(), 2);
        QCOMPARE(r.state->contagem(), 3);

        // "Tentar de novo": the warned step alone runs again, and the old countdown is gone.
        r.behaviour.erase(QStringLiteral("Digitais"));
        r.state->tentarDeNovo();
        settle();
        QCOMPARE(r.calls[QStringLiteral("Digitais")], 2);
        QCOMPARE(r.calls[QStringLiteral("Funcionários")], 1);
        QCOMPARE(r.state->geracao(), 2);
        QCOMPARE(abrir.size(), 1);
        r.installed.clock.advance(10000);
        QCOMPARE(abrir.size(), 1);
        QCOMPARE(contagem.size(), 2);
    }

    void escapedErrorsEndTheRunOnlyWhileItRuns()
    {
        Runner r;
        ConsoleCapture console;
        auto gate = std::make_shared<Event>();
        // Started by a step without waiting for it: the runner's own zone hears of it.
        r.behaviour[QStringLiteral("Categorias")] = [] {
            platform::spawnEffect([&] { return throwLater(); });
            return succeed();
        };
        r.behaviour[QStringLiteral("Funcionários")] = [gate] { return waitThen(gate, nullptr); };
        r.start();
        QVERIFY(r.state->erroNaoTratado());
        QVERIFY(console.anyContains(QStringLiteral("[SPLASH] Erro não tratado: Exception: falha solta\n")));
        gate->set();
        settle();
        QVERIFY(!r.state->etapaFalha());
        QCOMPARE(r.calls[QStringLiteral("Conectando balança")], 0); // the run stopped at its check

        // Once start-up is over, an error of a task the runner owns is a console line only.
        r.behaviour.clear();
        r.state->tentarNovamente();
        settle();
        QVERIFY(!r.state->erroNaoTratado());
        QSignalSpy painel(r.state.get(), &SplashScreenState::painelMudou);
        platform::spawnForScreen(r.state.get(), [] { return throwLater(); });
        QVERIFY(!r.state->erroNaoTratado());
        QCOMPARE(painel.size(), 0);
    }

    void aScreenNoLongerShownHearsNothing()
    {
        Runner r;
        auto gate = std::make_shared<Event>();
        r.behaviour[QStringLiteral("Produtos")] = [gate] { return waitThen(gate, nullptr); };
        r.start();
        QSignalSpy abrir(r.state.get(), &SplashScreenState::abrirAppPedido);
        QSignalSpy fases(r.state.get(), &SplashScreenState::faseMudou);
        r.screen->shown = false;
        gate->set();
        settle();
        QCOMPARE(abrir.size(), 0);
        QCOMPARE(fases.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestStartupRunner)
#include "tst_startup_runner.moc"
