// The whole start-up against the store simulator: a clean start, a server that stops answering, a
// server that is gone, and answers that only give warnings. Also saves pictures of the screen in
// each state for review.

#include "splash_harness.h"

#include "core/services/server_clock.h"

#include <storesimfixture.h>

#include <QPlainTextEdit>
#include <QTest>

using namespace platform;

namespace {

bool pointAt(SplashHarness &h, const QString &address)
{
    return StoreSimFixture::writeInfoReg(h.folders.documents(), address, QStringLiteral("12345678000190"), QStringLiteral("T"));
}

// The paths the simulator received, each with whether it carried the right "authorization".
QStringList pathsCalled(StoreSimFixture &sim, bool *allAuthorized)
{
    QStringList paths;
    *allAuthorized = true;
    for (const auto &request : sim.requests()) {
        paths << QString::fromStdString(request.value("path", std::string()));
        *allAuthorized = *allAuthorized && request.value("authorized", false);
    }
    return paths;
}

} // namespace

class TestSplashServer : public QObject
{
    Q_OBJECT

    StoreSimFixture m_sim{{QStringLiteral("--clock-offset-ms"), QStringLiteral("120000")}};

private slots:
    void initTestCase() { QVERIFY(m_sim.start()); }
    // Requests a test gave up on while the simulator hung are still open (a time-out stops the
    // wait, not the request): ending the simulator drops their connections, and the event loop
    // must run until the client has seen that, so that their tasks end with a connection error
    // instead of outliving the test. No clock rule depends on this wait.
    void cleanupTestCase()
    {
        m_sim.stop();
        QTest::qWait(300);
    }
    void init() { QVERIFY(m_sim.reset()); }

    void aCleanStartDownloadsEverythingAndOpens()
    {
        SplashHarness h;
        h.fakeServer = false;
        h.installed.clock.setWallTime(QDateTime::currentDateTime());
        QVERIFY(pointAt(h, m_sim.address()));
        h.start();
        QTRY_COMPARE_WITH_TIMEOUT(h.top(), QStringLiteral("InitScreen"), 10000);
        QCOMPARE(HostConfig::hostname, m_sim.address());
        bool authorized = false;
        const QStringList called = pathsCalled(m_sim, &authorized);
        QVERIFY(authorized);
        for (const char *path : {"/datasnap/rest/tvesmar/getservertime", "/datasnap/rest/vesmar/func_GetFuncionarios/T",
                                 "/datasnap/rest/tvesmar/func_GetCategorias/T",
                                 "/datasnap/rest/tvesmar/func_GetConfiguracao/T/*", "/datasnap/rest/tvesmar/func_GetConfigMobile/T",
                                 "/datasnap/rest/tvesmar/func_GetBarrasVinculadas/T", "/datasnap/rest/tvesmar/func_GetProdutoTara/T"})
            QVERIFY2(called.contains(QLatin1String(path)), qPrintable(path + QStringLiteral(" not in ") + called.join(", ")));
        // The server runs two minutes ahead; the half-second text rounding allows a little slack.
        QVERIFY2(qAbs(ServerClock::_offset.count() / 1000 - 120000) < 2000, qPrintable(QString::number(ServerClock::_offset.count())));
        QVERIFY(!h.find(QStringLiteral("painelAvisos")));
    }

    void aSilentServerStopsAtTheThirtySecondLimit()
    {
        SplashHarness h;
        h.fakeServer = false;
        QVERIFY(pointAt(h, m_sim.address()));
        StoreSimFault hang;
        hang.hang = true;
        QVERIFY(m_sim.setFault(QStringLiteral("func_GetFuncionarios"), hang));
        h.start();
        QTRY_COMPARE_WITH_TIMEOUT(h.state().fases()[2].finalizadas(), 6, 10000);
        QCOMPARE(h.statusOf(QStringLiteral("Funcionários")), Status::executando);
        h.save(QStringLiteral("splash_progress_mid_run"));

        h.installed.clock.advance(30000);
        settle();
        QCOMPARE(h.statusOf(QStringLiteral("Funcionários")), Status::erro);
        QCOMPARE(h.textOf(QStringLiteral("erroTitulo")), QStringLiteral("O servidor não respondeu"));
        QCOMPARE(h.textOf(QStringLiteral("erroDica")),
                 QStringLiteral("Verifique a rede e se o servidor (%1) está ligado.").arg(m_sim.address()));
        h.click(QStringLiteral("detalhesToggle"));
        h.save(QStringLiteral("splash_error_details"));
        QVERIFY(h.find<QPlainTextEdit>(QStringLiteral("detalhesTexto"))->toPlainText().startsWith(QStringLiteral("Etapa: Funcionários\n")));

        // The server is back: a retry downloads the employees and opens the terminal.
        QVERIFY(m_sim.clearFaults());
        h.click(QStringLiteral("tentarNovamente"));
        QTRY_COMPARE_WITH_TIMEOUT(h.top(), QStringLiteral("InitScreen"), 10000);
    }

    void aServerThatIsGoneIsNoConnection()
    {
        StoreSimFixture gone;
        QVERIFY(gone.start());
        const QString address = gone.address();
        gone.stop();
        SplashHarness h;
        h.fakeServer = false;
        QVERIFY(pointAt(h, address));
        h.start();
        QTRY_VERIFY_WITH_TIMEOUT(h.state().etapaFalha() != nullptr, 10000);
        QCOMPARE(h.state().etapaFalha()->label, QStringLiteral("Funcionários"));
        QCOMPARE(h.textOf(QStringLiteral("erroTitulo")), QStringLiteral("Sem conexão com o servidor"));
        QCOMPARE(h.textOf(QStringLiteral("erroMensagem")),
                 QStringLiteral("Não foi possível se comunicar com o servidor (%1).").arg(address));
        QCOMPARE(h.statusOf(QStringLiteral("Sincronizando hora com o servidor")), Status::aviso);
        QVERIFY(h.state().detalhesDoPainel().startsWith(QStringLiteral("Etapa: Funcionários\n")));
    }

    void optionalFailuresGiveWarnings()
    {
        SplashHarness h;
        h.fakeServer = false;
        QVERIFY(pointAt(h, m_sim.address()));
        StoreSimFault broken;
        broken.status = 500;
        broken.body = QByteArrayLiteral("<html>erro interno</html>");
        QVERIFY(m_sim.setFault(QStringLiteral("getservertime"), broken));
        StoreSimFault hang;
        hang.hang = true;
        QVERIFY(m_sim.setFault(QStringLiteral("func_GetBarrasVinculadas"), hang));
        h.start();
        QTRY_COMPARE_WITH_TIMEOUT(h.state().fases()[2].finalizadas(), 6, 10000);
        h.installed.clock.advance(30000);
        settle();
        QVERIFY(h.find(QStringLiteral("painelAvisos")));
        QStringList lines;
        for (auto *line : h.splash->findChildren<QLabel *>(QStringLiteral("avisoLinha")))
            lines << line->text();
        QCOMPARE(lines, QStringList({"• Sincronizando hora com o servidor: erro inesperado",
                                     "• Códigos de barras: o servidor não respondeu"}));
        h.installed.clock.advance(2000);
        settle();
        h.save(QStringLiteral("splash_warnings"));
        h.installed.clock.advance(3000);
        settle();
        QCOMPARE(h.top(), QStringLiteral("InitScreen"));
    }
};

QTEST_MAIN(TestSplashServer)
#include "tst_splash_server.moc"
