// The start-up runner on the real screen: phases, stops, warnings, countdown, retries, time-outs,
// overlapping runs and errors that escape the steps. Server steps are stand-ins here; the same
// screen against the store simulator is in tst_splash_server.

#include "splash_harness.h"

#include "ball/scales.h"
#include "core/services/bizerba_prefs.h"
#include "fake_bluetooth.h"
#include "Splash_Screen/fase_row.h"
#include "Widgets/navigation.h"
#include "platform/console.h"
#include "platform/ui/message_bar_host.h"
#include "utils/app_version_info.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>

using namespace platform;
Q_DECLARE_METATYPE(Status)

namespace {

QCoro::Task<> throwLater()
{
    throw AppError(QStringLiteral("falha solta"));
    co_return;
}

QCoro::Task<> failWith(std::exception_ptr error)
{
    std::rethrow_exception(error);
    co_return;
}

QCoro::Task<> startsWithoutWaiting()
{
    platform::spawnEffect([&] { return throwLater(); });
    co_return;
}

// The engine's first frame as the start-up screen sees it, counting holds and releases.
struct CountedFrame : engine::FirstFrame
{
    int holds = 0;
    int releases = 0;
    void hold() override { ++holds; }
    void release() override { ++releases; }
    bool held() const { return holds > releases; }
};

// A main engine's context whose first frame is `frame`, for as long as it lives.
std::unique_ptr<platform::AppContext> mainEngineWith(engine::FirstFrame *frame)
{
    engine::EntryContext entry;
    entry.firstFrame = frame;
    auto context = std::make_unique<platform::AppContext>(entry);
    context->makeMainEngine();
    return context;
}

std::shared_ptr<Etapa> withStatus(Status status)
{
    auto e = std::make_shared<Etapa>();
    e->status = status;
    return e;
}

} // namespace

class TestSplashRunner : public QObject
{
    Q_OBJECT

private slots:
    void phaseStatusFollowsItsSteps_data()
    {
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("finalizadas");
        using S = Status;
        const auto l = [](std::initializer_list<S> s) {
            QList<int> out;
            for (S x : s)
                out << int(x);
            return out;
        };
        QTest::newRow("any error wins") << l({S::ok, S::executando, S::erro}) << int(S::erro) << 1;
        QTest::newRow("running") << l({S::ok, S::executando, S::aviso}) << int(S::executando) << 2;
        QTest::newRow("none started") << l({S::pendente, S::pendente}) << int(S::pendente) << 0;
        QTest::newRow("partly done counts as running") << l({S::aviso, S::pendente}) << int(S::executando) << 1;
        QTest::newRow("warnings") << l({S::ok, S::aviso}) << int(S::aviso) << 2;
        QTest::newRow("all ok") << l({S::ok, S::ok}) << int(S::ok) << 2;
    }

    void phaseStatusFollowsItsSteps()
    {
        QFETCH(QList<int>, steps);
        QFETCH(int, status);
        QFETCH(int, finalizadas);
        Fase fase;
        for (int s : steps)
            fase.etapas.push_back(withStatus(Status(s)));
        QCOMPARE(int(fase.status()), status);
        QCOMPARE(fase.finalizadas(), finalizadas);
    }

    void theNineteenStepsInTheirPhases()
    {
        SplashHarness h;
        h.behaviour[QStringLiteral("Funcionários")] = harness::waits(std::make_shared<Event>());
        h.start();
        const Fases &fases = h.state().fases();
        QCOMPARE(fases.size(), std::size_t(4));
        QStringList shape;
        for (const Fase &fase : fases) {
            QStringList steps;
            for (const auto &e : fase.etapas)
                steps << e->label + (e->optional ? QStringLiteral("?") : QString())
                             + (e->timeoutMillis ? QStringLiteral("@%1").arg(*e->timeoutMillis) : QString());
            shape << fase.titulo + (fase.paralela ? QStringLiteral(" [all at once]") : QString()) + QStringLiteral(": ")
                         + steps.join(QStringLiteral(", "));
        }
        QCOMPARE(shape, QStringList({
            "Preparando o equipamento: Configurando tela?, Lendo versão do app?, Solicitando permissões, "
            "Carregando modo Bizerba, Obtendo ID do dispositivo, Carregando relógio local, Lendo configurações locais, "
            "Carregando preferências da balança, Configurando segunda tela?",
            "Conectando ao servidor: Carregando configurações do dispositivo@30000, Sincronizando hora com o servidor?@30000",
            "Baixando dados [all at once]: Funcionários@30000, Categorias@30000, Produtos@30000, Configurações do servidor@30000, "
            "Códigos de barras?@30000, Taras?@30000, Digitais?@30000",
            "Conectando balança: Conectando balança?",
        }));
        // Mid-run: the download phase says how far it got and what is still running.
        settle();
        auto sub = h.splash->findChildren<QLabel *>(QStringLiteral("faseSubtitulo"));
        QVERIFY(!sub.isEmpty());
        QCOMPARE(qobject_cast<ElidedLabel *>(sub.last())->fullText(), QStringLiteral("6 de 7 · Funcionários"));
        QCOMPARE(h.state().versao(), QStringLiteral("1.0.0.1"));
    }

    void versionFromTheSharedSource()
    {
        // The start-up shows what the settings page shows; a version that cannot be read is a
        // warning of its optional step.
        AppVersionInfo::setSource([] { return AppVersion{QStringLiteral("1.0.7"), QStringLiteral("23")}; });
        {
            SplashHarness h;
            h.start();
            QCOMPARE(h.state().versao(), QStringLiteral("1.0.7.23"));
        }
        AppVersionInfo::setSource([]() -> AppVersion { throw platform::AppError(QStringLiteral("sem versão")); });
        {
            SplashHarness h;
            h.start();
            QCOMPARE(h.statusOf(QString::fromUtf8("Lendo versão do app")), Status::aviso);
            QCOMPARE(h.state().versao(), QString());
        }
        AppVersionInfo::setSource({});
    }

    void aCleanRunOpensTheHomeScreenAtOnce()
    {
        SplashHarness h;
        h.start();
        QCOMPARE(h.top(), QStringLiteral("InitScreen"));
        QCOMPARE(h.navigator.routeNames(), QStringList({"SplashScreen", "InitScreen"}));
        QVERIFY(!h.find(QStringLiteral("painelErro")));
        QVERIFY(!h.find(QStringLiteral("painelAvisos")));
        QVERIFY(!h.state().contagemAtiva());
        QVERIFY(!h.state().executando());
        QCOMPARE(h.calls[QStringLiteral("Conectando balança")], 1);
        QVERIFY(!HostConfig::deviceId.isEmpty());
    }

    void onlyWarningsCountDownFiveSecondsThenOpen()
    {
        SplashHarness h;
        h.behaviour[QStringLiteral("Sincronizando hora com o servidor")] = harness::fails(TimeoutError("4 s"));
        h.behaviour[QStringLiteral("Taras")] = harness::fails(ConnectionError("refused"));
        h.start();
        QVERIFY(h.find(QStringLiteral("painelAvisos")));
        QStringList lines;
        for (auto *line : h.splash->findChildren<QLabel *>(QStringLiteral("avisoLinha")))
            lines << line->text();
        QCOMPARE(lines, QStringList({"• Sincronizando hora com o servidor: o servidor não respondeu",
                                     "• Taras: sem conexão com o servidor"}));
        for (int left = 5; left >= 1; --left) {
            QCOMPARE(h.find<QPushButton>(QStringLiteral("continuar"))->text(), QStringLiteral("Continuar (%1)").arg(left));
            QCOMPARE(h.top(), QStringLiteral("SplashScreen"));
            h.installed.clock.advance(1000);
            settle();
        }
        QCOMPARE(h.top(), QStringLiteral("InitScreen"));
        QVERIFY(!h.state().contagemAtiva());
        h.installed.clock.advance(5000);
        QCOMPARE(h.homeCount(), 1);
    }

    void continuingFromTheWarningsOpensAtOnce()
    {
        SplashHarness h;
        h.behaviour[QStringLiteral("Digitais")] = harness::fails(FormatError("x"));
        h.start();
        h.click(QStringLiteral("continuar"));
        QCOMPARE(h.top(), QStringLiteral("InitScreen"));
        h.installed.clock.advance(10000);
        QCOMPARE(h.homeCount(), 1);
    }

    void retriesRunExactlyTheRightSteps()
    {
        SplashHarness h;
        h.behaviour[QStringLiteral("Categorias")] = harness::fails(ConnectionError("refused"));
        h.behaviour[QStringLiteral("Taras")] = harness::fails(ConnectionError("refused"));
        h.start();
        QCOMPARE(h.state().etapaFalha()->label, QStringLiteral("Categorias"));
        QCOMPARE(h.textOf(QStringLiteral("erroEtapa")), QStringLiteral("Ao carregar: Categorias"));
        QCOMPARE(h.calls[QStringLiteral("Conectando balança")], 0); // later phases never started

        // The error panel's retry: the failed step and those not run yet; ok and aviso stay.
        h.behaviour.erase(QStringLiteral("Categorias"));
        h.click(QStringLiteral("tentarNovamente"));
        QCOMPARE(h.calls[QStringLiteral("Categorias")], 2);
        QCOMPARE(h.calls[QStringLiteral("Taras")], 1);
        QCOMPARE(h.calls[QStringLiteral("Funcionários")], 1);
        QCOMPARE(h.calls[QStringLiteral("Solicitando permissões")], 1);
        QCOMPARE(h.calls[QStringLiteral("Conectando balança")], 1);
        QCOMPARE(h.statusOf(QStringLiteral("Taras")), Status::aviso);
        QVERIFY(h.find(QStringLiteral("painelAvisos")));
        QVERIFY(!h.find(QStringLiteral("painelErro")));

        // The warnings panel's retry: only the steps that warned.
        h.behaviour.erase(QStringLiteral("Taras"));
        h.installed.clock.advance(2000);
        h.click(QStringLiteral("tentarDeNovo"));
        QCOMPARE(h.calls[QStringLiteral("Taras")], 2);
        QCOMPARE(h.calls[QStringLiteral("Categorias")], 2);
        QCOMPARE(h.calls[QStringLiteral("Conectando balança")], 1);
        QCOMPARE(h.top(), QStringLiteral("InitScreen"));
        // The old countdown was cancelled by the retry and does not open a second home screen.
        h.installed.clock.advance(10000);
        QCOMPARE(h.homeCount(), 1);
    }

    void theFirstFailureInPhaseOrderIsReported()
    {
        SplashHarness h;
        auto gate = std::make_shared<Event>();
        // "Funcionários" fails last in time but comes first in the phase.
        h.behaviour[QStringLiteral("Funcionários")] = harness::waits(gate, std::make_exception_ptr(ConnectionError("refused")));
        h.behaviour[QStringLiteral("Categorias")] = harness::fails(FormatError("bad"));
        h.start();
        QVERIFY(!h.state().etapaFalha()); // the phase waits for every step
        QCOMPARE(h.statusOf(QStringLiteral("Produtos")), Status::ok);
        gate->set();
        settle();
        QCOMPARE(h.state().etapaFalha()->label, QStringLiteral("Funcionários"));
        QCOMPARE(h.textOf(QStringLiteral("erroTitulo")), QStringLiteral("Sem conexão com o servidor"));
        settle();
        auto sub = h.splash->findChildren<QLabel *>(QStringLiteral("faseSubtitulo"));
        QCOMPARE(qobject_cast<ElidedLabel *>(sub.last())->fullText(), QStringLiteral("Falhou: Funcionários, Categorias"));
    }

    void aSilentStepFailsAtItsThirtySecondLimit_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<Status>("status");
        QTest::newRow("mandatory") << "Produtos" << Status::erro;
        QTest::newRow("optional") << "Códigos de barras" << Status::aviso;
    }

    void aSilentStepFailsAtItsThirtySecondLimit()
    {
        QFETCH(QString, label);
        QFETCH(Status, status);
        SplashHarness h;
        ConsoleCapture console;
        h.behaviour[label] = harness::waits(std::make_shared<Event>()); // never answers
        h.start();
        h.installed.clock.advance(29999);
        QCOMPARE(h.statusOf(label), Status::executando);
        h.installed.clock.advance(1);
        settle();
        QCOMPARE(h.statusOf(label), status);
        QVERIFY(console.anyContains(QStringLiteral("[SPLASH] Falha em \"") + label + QStringLiteral("\": TimeoutError: ")));
        if (status == Status::erro)
            QCOMPARE(h.textOf(QStringLiteral("erroTitulo")), QStringLiteral("O servidor não respondeu"));
        else
            QVERIFY(h.find(QStringLiteral("painelAvisos")));
    }

    void aRetryMakesTheWaitingOlderRunStepAside()
    {
        SplashHarness h;
        ConsoleCapture console;
        auto gate = std::make_shared<Event>();
        h.behaviour[QStringLiteral("Funcionários")] = harness::waits(gate, std::make_exception_ptr(ConnectionError("late")));
        // An error that escapes a step stops the run at its next check and opens the error panel.
        h.behaviour[QStringLiteral("Categorias")] = [] { return startsWithoutWaiting(); };
        h.start();
        QVERIFY(console.anyContains(QStringLiteral("[SPLASH] Erro não tratado: Exception: falha solta\n")));
        QVERIFY(h.state().erroNaoTratado());
        QCOMPARE(h.textOf(QStringLiteral("erroTitulo")), QStringLiteral("Erro inesperado"));
        QCOMPARE(h.textOf(QStringLiteral("erroMensagem")), QStringLiteral("falha solta"));
        QVERIFY(!h.find(QStringLiteral("erroEtapa")));
        QCOMPARE(h.state().geracao(), 1);

        // Retry while the first run still waits for "Funcionários".
        h.behaviour.erase(QStringLiteral("Categorias"));
        h.click(QStringLiteral("tentarNovamente"));
        QCOMPARE(h.state().geracao(), 2);
        QCOMPARE(h.top(), QStringLiteral("InitScreen"));

        // The first run wakes up with a failure and must leave everything alone.
        gate->set();
        settle();
        QVERIFY(!h.state().etapaFalha());
        QVERIFY(!h.find(QStringLiteral("painelErro")));
        QCOMPARE(h.homeCount(), 1);
    }

    void laterEscapedErrorsOnlyReachTheConsole()
    {
        SplashHarness h;
        h.start();
        QCOMPARE(h.top(), QStringLiteral("InitScreen"));
        ConsoleCapture console;
        {
            platform::spawnEffect([&] { return throwLater(); });
        }
        QVERIFY(console.anyContains(QStringLiteral("Erro não tratado: Exception: falha solta")));
        QVERIFY(!h.state().erroNaoTratado());
    }

    // The start-up screen stays under the home screen for good; an error of a task the home
    // screen started goes to the home screen's zone and never to the start-up screen's panel.
    void anErrorOfTheHomeScreenReachesItsOwnZone()
    {
        SplashHarness h;
        auto gate = std::make_shared<Event>();
        h.behaviour[QStringLiteral("Digitais")] = harness::waits(gate, std::make_exception_ptr(FormatError("x")));
        h.start();
        // Still running (the warnings countdown has not begun): the start-up screen would take it.
        QVERIFY(h.state().executando());
        auto *page = new QWidget;
        QStringList caught;
        GuardedZone::install(page, [&](std::exception_ptr error) { caught << errorText(error); });
        platform::spawnEffect([&] { return harness::awaitRoute(Navigation::slidePush(h.splash, page)); });
        settle();
        QCOMPARE(h.navigator.topRoute()->page, page);
        ConsoleCapture console;
        platform::spawnForScreen(page, [&] { return failWith(std::make_exception_ptr(AppError(QStringLiteral("da tela de cima")))); });
        QCOMPARE(caught, QStringList{QStringLiteral("Exception: da tela de cima")});
        QVERIFY(!h.state().erroNaoTratado());
        QVERIFY(!console.anyContains(QStringLiteral("[SPLASH]")));
        gate->set();
        settle();
    }

    // The start-up screen itself came in by a guarded push a moment ago (as after a change of
    // mode in the settings) and every step answers at once: the home screen must still open.
    void theHomeScreenOpensRightAfterARecentPush()
    {
        SplashHarness h;
        h.arriveByGuardedPush = true;
        h.start();
        QCOMPARE(h.navigator.routeNames(), QStringList({"Base", "SplashScreen", "InitScreen"}));
        // A guarded push at the same moment would have been refused.
        auto *late = new QWidget;
        platform::spawnEffect([&] { return harness::awaitRoute(Navigation::slidePush(h.splash, late)); });
        settle();
        QCOMPARE(h.top(), QStringLiteral("InitScreen"));
    }

    void aMissingDeviceIdentifierStopsStartUp()
    {
        SplashHarness h;
        h.machineId = [] { return QByteArray(); };
        HostConfig::deviceId = QStringLiteral("old");
        h.start();
        QCOMPARE(h.state().etapaFalha()->label, QStringLiteral("Obtendo ID do dispositivo"));
        QCOMPARE(h.textOf(QStringLiteral("erroTitulo")), QStringLiteral("Erro inesperado"));
        QCOMPARE(h.textOf(QStringLiteral("erroMensagem")), QStringLiteral("Não foi possível obter o ID do dispositivo."));
        QCOMPARE(HostConfig::deviceId, QString()); // stored even when empty
        QCOMPARE(h.calls[QStringLiteral("Carregando relógio local")], 0);
        QCOMPARE(h.calls[QStringLiteral("Carregando configurações do dispositivo")], 0);
    }

    void theScaleStepReadsTheSavedPort_data()
    {
        QTest::addColumn<QByteArray>("ball");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("line");
        QTest::newRow("no file") << QByteArray() << Status::ok
                                 << "[BALANÇA][Splash] Nenhuma balança salva (ball.json não existe)";
        QTest::newRow("empty port") << QByteArray("{\"ballSerial\":\"\"}") << Status::ok << "[BALANÇA][Splash] ballSerial salvo: \"\"";
        QTest::newRow("a port") << QByteArray("{\"ballSerial\":\"COM3\"}") << Status::ok
                                << "[BALANÇA][Splash] ballSerial salvo: \"COM3\"";
        QTest::newRow("damaged file") << QByteArray("{\"ballSerial\":") << Status::aviso << QString();
    }

    void theScaleStepReadsTheSavedPort()
    {
        QFETCH(QByteArray, ball);
        QFETCH(Status, status);
        QFETCH(QString, line);
        SplashHarness h;
        if (!ball.isEmpty())
            h.writeDocument(QStringLiteral("ball"), ball);
        ConsoleCapture console;
        h.start();
        QVERIFY(console.contains(QStringLiteral("[BALANÇA][Splash] isBizerba=false | ballBlue=false")));
        QCOMPARE(h.statusOf(QStringLiteral("Conectando balança")), status);
        if (!line.isEmpty())
            QVERIFY(console.contains(line));
        else
            QCOMPARE(h.find<QLabel>(QStringLiteral("avisoLinha"))->text(),
                     QStringLiteral("• Conectando balança: resposta inválida do servidor"));
    }

    // The Bluetooth connection is not waited for; when it fails before the home screen is pushed
    // (no adapter answers at once), its dialog must still stand over the home screen, not under it.
    void aBluetoothFailureDuringStartUpShowsOverTheHomeScreen()
    {
        ballBlue = true;
        const auto restore = qScopeGuard([] { ballBlue = false; });
        SplashHarness h;
        ConsoleCapture console;
        h.start();
        settle();
        QVERIFY(console.contains(QStringLiteral("[BALANÇA][Splash] isBizerba=false | ballBlue=true")));
        const QStringList routes = h.navigator.routeNames();
        QCOMPARE(routes.size(), 3);
        QCOMPARE(routes.mid(0, 2), QStringList({"SplashScreen", "InitScreen"}));
        QVERIFY(h.navigator.topRoute() && h.navigator.topRoute()->page);
        auto *text = h.navigator.topRoute()->page->findChild<QLabel *>(QStringLiteral("titleDialogText"));
        QVERIFY(text);
        QCOMPARE(text->text(), QStringLiteral("Falha na conexão bluetooth!"));
    }

    // The Bluetooth link is the scale's, not the start-up screen's: it comes up whatever happens
    // to that screen meanwhile. Its dialog goes over the start-up screen, and so over the home
    // screen above it, while that screen is still there; once "Início" has removed it, the link
    // is told on the console alone.
    void theBluetoothLinkOutlivesTheStartUpScreen_data()
    {
        QTest::addColumn<bool>("inicio");
        QTest::newRow("start-up screen kept under the home screen") << false;
        QTest::newRow("Início half a second after the home screen") << true;
    }

    void theBluetoothLinkOutlivesTheStartUpScreen()
    {
        QFETCH(bool, inicio);
        const QString endereco = QStringLiteral("00:11:22:33:44:55");
        FakeBluetooth fake;
        fake.delayMs = 3000;
        ballBlue = true;
        HostConfig::balancaMac = endereco;
        const auto restore = qScopeGuard([] {
            ballBlue = false;
            HostConfig::balancaMac.clear();
            platform::waitFor(Scales::of().bluetooth.disconnectScale());
        });
        SplashHarness h;
        ConsoleCapture console;
        h.start();
        QCOMPARE(h.top(), QStringLiteral("InitScreen"));
        QCOMPARE(fake.addresses, QStringList{endereco});
        const QPointer<SplashScreen> splash = h.splash;

        // The home screen slides in for 260 ms; "Início" comes half a second after that.
        const qint64 tocou = 260 + 500;
        if (inicio) {
            h.installed.clock.advance(tocou);
            auto *home = h.navigator.topRoute()->page->findChild<QPushButton *>(QStringLiteral("menu_home"));
            QVERIFY(home);
            home->click();
            settle();
            QCOMPARE(h.navigator.routeNames(), QStringList{QStringLiteral("InitScreen")});
            QTRY_VERIFY(!splash);
        }
        h.installed.clock.advance(3000 - 1 - (inicio ? tocou : 0));
        settle();
        QVERIFY(!BlueBall::conectado());
        h.installed.clock.advance(1);
        QTRY_VERIFY(BlueBall::conectado());
        QVERIFY(console.contains(QStringLiteral("Connected to the device")));
        settle();
        const platform::ui::Route *top = h.navigator.topRoute();
        QVERIFY(top && top->page);
        auto *dialogo = top->page->findChild<QLabel *>(QStringLiteral("titleDialogText"));
        if (inicio) {
            QVERIFY(!dialogo);
            QCOMPARE(top->name, QStringLiteral("InitScreen"));
        } else {
            QVERIFY(dialogo);
            QCOMPARE(dialogo->text(), QStringLiteral("Balança bluetooth conectada!"));
        }
    }

    void aDamagedOptionsFileStopsStartUp()
    {
        SplashHarness h;
        h.writeDocument(QStringLiteral("configs"), "{taxa: true");
        h.start();
        QCOMPARE(h.state().etapaFalha()->label, QStringLiteral("Lendo configurações locais"));
        QCOMPARE(h.textOf(QStringLiteral("erroTitulo")), QStringLiteral("Resposta inválida do servidor"));
    }

    void detailsOpenSelectableAndCopy()
    {
        SplashHarness h;
        HostConfig::hostname = QStringLiteral("10.1.1.1:211");
        h.behaviour[QStringLiteral("Funcionários")] = harness::fails(ConnectionError("Connection refused"));
        h.start();
        QVERIFY(!h.find(QStringLiteral("detalhesTexto")));
        QCOMPARE(h.find<QPushButton>(QStringLiteral("detalhesToggle"))->text(), QStringLiteral("Ver detalhes técnicos"));
        QCOMPARE(h.textOf(QStringLiteral("erroMensagem")),
                 QStringLiteral("Não foi possível se comunicar com o servidor (10.1.1.1:211)."));
        h.click(QStringLiteral("detalhesToggle"));
        QCOMPARE(h.find<QPushButton>(QStringLiteral("detalhesToggle"))->text(), QStringLiteral("Ocultar detalhes técnicos"));
        auto *text = h.find<QPlainTextEdit>(QStringLiteral("detalhesTexto"));
        QVERIFY(text);
        QVERIFY(text->toPlainText().startsWith(QStringLiteral("Etapa: Funcionários\nErro: ConnectionError: Connection refused\n")));
        QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(h.find(QStringLiteral("detalhesBox"))->height() <= 180);
        QVERIFY(!h.state().executando()); // toggling does not touch the run

        auto *copy = h.find<QToolButton>(QStringLiteral("copiarDetalhes"));
        QCOMPARE(copy->toolTip(), QStringLiteral("Copiar"));
        copy->click();
        settle();
        QCOMPARE(QGuiApplication::clipboard()->text(), text->toPlainText());
        QCOMPARE(QGuiApplication::clipboard()->text(), h.state().detalhesDoPainel());
        auto *bar = h.navigator.window()->findChild<platform::ui::MessageBarHost *>();
        QVERIFY(bar);
        QCOMPARE(bar->currentText(), QStringLiteral("Detalhes copiados"));
        h.installed.clock.advance(3999);
        QCOMPARE(bar->currentText(), QStringLiteral("Detalhes copiados"));
        h.installed.clock.advance(1);
        QCOMPARE(bar->currentText(), QString());

        // "Continuar mesmo assim" opens the terminal anyway.
        h.click(QStringLiteral("continuarMesmoAssim"));
        QCOMPARE(h.top(), QStringLiteral("InitScreen"));
    }

    // The card is not rebuilt on every change: a step that ends redraws its own phase's row.
    void theCardUpdatesOnlyTheRowThatChanged()
    {
        SplashHarness h;
        auto gate = std::make_shared<Event>();
        h.behaviour[QStringLiteral("Taras")] = harness::waits(gate);
        h.start();
        const QList<FaseRow *> rows = h.splash->findChildren<FaseRow *>();
        QCOMPARE(rows.size(), 4);
        QList<QWidget *> marks;
        for (FaseRow *row : rows)
            marks << row->marca();
        auto *sub = qobject_cast<ElidedLabel *>(rows[2]->findChild<QLabel *>(QStringLiteral("faseSubtitulo")));
        QCOMPARE(sub->fullText(), QStringLiteral("6 de 7 · Taras"));

        gate->set();
        h.installed.clock.advance(5000); // past any countdown
        settle();
        QCOMPARE(h.top(), QStringLiteral("InitScreen"));
        QCOMPARE(h.splash->findChildren<FaseRow *>(), rows);
        // The first two phases were done before: their marks are the very same widgets.
        QCOMPARE(rows[0]->marca(), marks[0]);
        QCOMPARE(rows[1]->marca(), marks[1]);
        QVERIFY(rows[2]->marca() != marks[2]); // running -> ok
        QVERIFY(!rows[2]->findChild<QLabel *>(QStringLiteral("faseSubtitulo")));
    }

    // The server time and the downloads leave before the screen puts its logos, card and texts
    // together (their pictures and fonts would hold them back); until then the window shows the
    // background alone, never an empty frame, and the card comes while the answers are on their
    // way.
    void theCardComesOnceTheDownloadsAreOut()
    {
        SplashHarness h;
        auto timeAnswer = std::make_shared<Event>();
        auto gate = std::make_shared<Event>();
        std::optional<bool> cardAtTime, cardAtDownloads;
        QImage frameAtDownloads;
        const auto hasCard = [&h] { return h.splash->montado() || h.splash->findChild<QLabel *>() != nullptr; };
        const auto waitForTime = harness::waits(timeAnswer);
        h.behaviour[QStringLiteral("Sincronizando hora com o servidor")] = [&, waitForTime] {
            cardAtTime = hasCard();
            return waitForTime();
        };
        // The download phase's last step: the others have already sent their requests.
        const auto waitForAnswer = harness::waits(gate);
        h.behaviour[QStringLiteral("Digitais")] = [&, waitForAnswer] {
            cardAtDownloads = hasCard();
            frameAtDownloads = h.navigator.grab().toImage();
            return waitForAnswer();
        };
        h.start();
        QCOMPARE(cardAtTime, std::optional<bool>(false));
        // The server time is on its way; the card waits for the downloads.
        QVERIFY(!hasCard());
        timeAnswer->set();
        settle();
        QCOMPARE(cardAtDownloads, std::optional<bool>(false));

        QImage background(frameAtDownloads.size(), frameAtDownloads.format());
        {
            QPainter p(&background);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawPixmap(background.rect(), QPixmap(QStringLiteral(QUILLO_SOURCE_ASSETS_DIR "/imgs/back.png")));
        }
        QCOMPARE(frameAtDownloads, background);
        QDir().mkpath(QStringLiteral(STARTUP_SCREENSHOT_DIR));
        frameAtDownloads.save(QStringLiteral(STARTUP_SCREENSHOT_DIR "/splash_first_frame.png"));

        // An answer is still on its way and the card is there, showing the phase that waits for it.
        QVERIFY(h.splash->montado());
        QCOMPARE(h.state().fases()[2].status(), Status::executando);
        const QList<FaseRow *> rows = h.splash->findChildren<FaseRow *>();
        QCOMPARE(rows.size(), 4);
        auto *sub = rows[2]->findChild<ElidedLabel *>(QStringLiteral("faseSubtitulo"));
        QVERIFY(sub);
        QCOMPARE(sub->fullText(), QStringLiteral("6 de 7 · Digitais"));
        QVERIFY(h.find(QStringLiteral("logoQuillo")));
        h.save(QStringLiteral("splash_card_after_downloads"));
    }

    // A server slow to give its time still gets the card soon, showing the step that waits.
    void aSlowServerShowsTheCardSoon()
    {
        SplashHarness h;
        h.behaviour[QStringLiteral("Sincronizando hora com o servidor")] = harness::waits(std::make_shared<Event>());
        h.start();
        QVERIFY(!h.splash->montado());
        h.installed.clock.advance(SplashScreen::kEsperaServidorMaxMillis - 1);
        settle();
        QVERIFY(!h.splash->montado());
        h.installed.clock.advance(1);
        settle();
        QVERIFY(h.splash->montado());
        auto *sub = h.splash->findChildren<FaseRow *>().value(1)->findChild<ElidedLabel *>(QStringLiteral("faseSubtitulo"));
        QVERIFY(sub);
        QCOMPARE(sub->fullText(), QStringLiteral("Sincronizando hora com o servidor"));
    }

    // The window's first paint follows the requests: the screen holds the engine's first frame
    // while the steps before the server run and the requests leave, lets it go with the card,
    // and no later than a quarter of a second when a step before the server is slow (the card
    // still waits its two seconds then).
    void theFirstFrameFollowsTheRequests_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("the downloads leave") << QStringLiteral("requests");
        QTest::newRow("a slow step before the server") << QStringLiteral("slow");
    }

    void theFirstFrameFollowsTheRequests()
    {
        QFETCH(QString, way);
        CountedFrame frame;
        const auto context = mainEngineWith(&frame);
        {
            SplashHarness h;
            std::optional<bool> heldBeforeServer, heldAtTime, heldAtDownloads;
            h.behaviour[QStringLiteral("Carregando preferências da balança")] = [&] {
                heldBeforeServer = frame.held();
                return harness::succeed();
            };
            auto gate = std::make_shared<Event>();
            if (way == QLatin1String("requests")) {
                h.behaviour[QStringLiteral("Sincronizando hora com o servidor")] = [&] {
                    heldAtTime = frame.held();
                    return harness::succeed();
                };
                const auto waitForAnswer = harness::waits(gate);
                h.behaviour[QStringLiteral("Digitais")] = [&, waitForAnswer] {
                    heldAtDownloads = frame.held();
                    return waitForAnswer();
                };
            } else {
                h.behaviour[QStringLiteral("Carregando modo Bizerba")] = harness::waits(gate);
            }
            h.start();
            QCOMPARE(frame.holds, 1);
            if (way == QLatin1String("requests")) {
                QCOMPARE(heldBeforeServer, std::optional<bool>(true));
                QCOMPARE(heldAtTime, std::optional<bool>(true));
                QCOMPARE(heldAtDownloads, std::optional<bool>(true));
                QCOMPARE(frame.releases, 1); // an answer still on its way
                QVERIFY(h.splash->montado());
            } else {
                h.installed.clock.advance(SplashScreen::kPrimeiroQuadroMaxMillis - 1);
                settle();
                QVERIFY(frame.held());
                h.installed.clock.advance(1);
                settle();
                QCOMPARE(frame.releases, 1);
                QVERIFY(!h.splash->montado());
            }
        }
        QCOMPARE(frame.holds, 1);
        QCOMPARE(frame.releases, 1);
    }

    // A step that stays long before the run reaches the server (a slow answer of the host) still
    // lets the card show, two seconds after the last step moved, on the app's clock.
    void aSlowFirstPhaseShowsTheCardAnyway()
    {
        SplashHarness h;
        auto gate = std::make_shared<Event>();
        h.behaviour[QStringLiteral("Carregando modo Bizerba")] = harness::waits(gate);
        h.start();
        QVERIFY(!h.splash->montado());
        h.installed.clock.advance(SplashScreen::kMontagemMaxMillis - 1);
        settle();
        QVERIFY(!h.splash->montado());
        h.installed.clock.advance(1);
        settle();
        QVERIFY(h.splash->montado());
        auto *sub = h.splash->findChildren<FaseRow *>().value(0)->findChild<ElidedLabel *>(QStringLiteral("faseSubtitulo"));
        QVERIFY(sub);
        QCOMPARE(sub->fullText(), QStringLiteral("Carregando modo Bizerba"));
    }

    void aNarrowScreenShrinksTheCard()
    {
        QCOMPARE(SplashScreen::cardWidth(1280), 480);
        QCOMPARE(SplashScreen::cardWidth(400), 368);
        SplashHarness h(QSize(400, 800));
        h.behaviour[QStringLiteral("Funcionários")] = harness::waits(std::make_shared<Event>());
        h.start();
        QCOMPARE(h.find(QStringLiteral("progressCard"))->width(), 368);
    }
};

QTEST_MAIN(TestSplashRunner)
#include "tst_splash_runner.moc"
