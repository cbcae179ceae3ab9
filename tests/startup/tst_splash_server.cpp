// The whole start-up against the store simulator: a clean start, a server that stops answering, a
// server that is gone or cuts an answer short, and answers that only give warnings; the seven
// downloads leave together, and the answers of a run given up on never reach the lists. Also
// saves pictures of the screen in each state for review.

#include "splash_harness.h"

#include "core/repositories/category_repository.h"
#include "core/repositories/func_repository.h"
#include "core/repositories/prod_repository.h"
#include "core/repositories/tara_repository.h"
#include "core/services/bio_service.h"
#include "core/services/server_clock.h"
#include "core/store_lists.h"

#include <storesimfixture.h>

#include <QPlainTextEdit>
#include <QTest>
#include <algorithm>
#include <limits>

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

// The first request of each of the seven downloads of "Baixando dados" (the server configuration
// step asks for the mobile configuration only after its first answer).
const QStringList &sevenDownloads()
{
    static const QStringList functions{"func_GetFuncionarios", "func_GetCategorias",        "func_GetProdutos",
                                       "func_GetConfiguracao", "func_GetBarrasVinculadas", "func_GetProdutoTara",
                                       "func_GetEnroll"};
    return functions;
}

QString functionOf(const storesim::Json &request)
{
    const QStringList segments = QString::fromStdString(request.value("path", std::string())).split(QLatin1Char('/'));
    return segments.size() > 4 ? segments.at(4) : QString();
}

// The log entries of the store function `function`.
std::vector<storesim::Json> requestsOf(StoreSimFixture &sim, const QString &function)
{
    std::vector<storesim::Json> found;
    for (const auto &request : sim.requests()) {
        if (functionOf(request) == function)
            found.push_back(request);
    }
    return found;
}

int downloadsWaiting(StoreSimFixture &sim)
{
    int waiting = 0;
    for (const auto &request : sim.requests())
        waiting += sevenDownloads().contains(functionOf(request)) && request.value("outcome", std::string()) == "pending";
    return waiting;
}

// Rows no store holds: only answers meant for a run that was given up on carry them.
constexpr const char *kAbandoned = "999999";

QByteArray abandonedRows(const QString &function)
{
    if (function == u"func_GetFuncionarios")
        return R"([{"COD_FUNC":"999999","COD_LOJA":"1","NOME":"ABANDONADO","CODIGO_BARRAS":"999999","CHK_ATIVO":"T"}])";
    if (function == u"func_GetCategorias")
        return R"([{"COD_CATEGORIA":"999999","DESCRICAO":"ABANDONADA","ORDEM":"1","CHK_ATIVO":"T"}])";
    if (function == u"func_GetProdutos")
        return R"([{"cod_prod":"999999","descricao":"ABANDONADO","flg_unidade_venda":"UN","vlr_preco_real":"1.00"}])";
    if (function == u"func_GetBarrasVinculadas")
        return R"([{"CODIGO_BARRAS":"999999","COD_PROD":"999999"}])";
    if (function == u"func_GetProdutoTara")
        return R"([{"cod_prod":"999999","vlr_tara":"0.100"}])";
    return {}; // the store's own answer, late
}

// Which list holds a row of the abandoned answers, or "" when none does.
QString listWithAbandonedRows()
{
    for (const auto &func : *FuncRepository::funcsList)
        if (func->codFunc.value_or(QString()) == QLatin1String(kAbandoned))
            return QStringLiteral("funcionários");
    for (const auto &cat : *CategoryRepository::cats)
        if (cat->codCategoria == QLatin1String(kAbandoned))
            return QStringLiteral("categorias");
    for (const auto &prod : *ProdRepository::prods)
        if (prod->codProd == QLatin1String(kAbandoned))
            return QStringLiteral("produtos");
    for (const auto &prod : *ProdRepository::prodsShow)
        if (prod->codProd == QLatin1String(kAbandoned))
            return QStringLiteral("produtos mostrados");
    for (const auto &barra : *ProdRepository::barras)
        if (barra->codigoBarras == QLatin1String(kAbandoned))
            return QStringLiteral("códigos de barras");
    for (const auto &tara : *TaraRepository::taras)
        if (tara->codProd == QLatin1String(kAbandoned))
            return QStringLiteral("taras");
    return {};
}

} // namespace

class TestSplashServer : public QObject
{
    Q_OBJECT

    StoreSimFixture m_sim{{QStringLiteral("--clock-offset-ms"), QStringLiteral("120000")}};

private slots:
    void initTestCase() { QVERIFY(m_sim.start()); }
    // Every request a test gave up on was aborted at its limit, so nothing is left waiting on the
    // simulator when it goes.
    void cleanupTestCase() { m_sim.stop(); }
    void init()
    {
        QVERIFY(m_sim.reset());
        StoreLists::resetAll();
        BioService::reset();
    }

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

    // The server takes all seven downloads and answers none in time. The step fails at its limit
    // on the app clock; the answers that come later, with rows of their own, must reach nobody:
    // the requests were aborted, so they neither hold connections the retry needs nor refill a
    // list after it.
    void allSevenDownloadsHungFailAtTheLimitAndTheRetryKeepsNothingOfThem()
    {
        SplashHarness h;
        h.fakeServer = false;
        QVERIFY(pointAt(h, m_sim.address()));
        for (const QString &function : sevenDownloads()) {
            StoreSimFault late;
            late.delayMs = 1500; // real time: long after the limit on the manual clock
            if (const QByteArray rows = abandonedRows(function); !rows.isEmpty()) {
                late.status = 200;
                late.body = rows;
                late.contentType = QByteArrayLiteral("application/json; charset=utf-8");
            }
            QVERIFY(m_sim.setFault(function, late));
        }
        h.start();
        QTRY_COMPARE_WITH_TIMEOUT(downloadsWaiting(m_sim), 7, 10000);

        // The fingerprints stop waiting at their own 15 s and go on without them, as they always do.
        h.installed.clock.advance(29999);
        settle();
        QCOMPARE(h.statusOf(QStringLiteral("Digitais")), Status::ok);
        for (const auto &etapa : h.state().fases()[2].etapas)
            QVERIFY2(etapa->label == u"Digitais" || etapa->status == Status::executando, qPrintable(etapa->label));
        h.installed.clock.advance(1);
        settle();
        for (const char *label : {"Funcionários", "Categorias", "Produtos", "Configurações do servidor"})
            QCOMPARE(h.statusOf(QString::fromUtf8(label)), Status::erro);
        for (const char *label : {"Códigos de barras", "Taras"})
            QCOMPARE(h.statusOf(QString::fromUtf8(label)), Status::aviso);
        QVERIFY(h.state().etapaFalha());
        QCOMPARE(h.textOf(QStringLiteral("erroTitulo")), QStringLiteral("O servidor não respondeu"));

        // The late answers go out; let the client see whatever reaches it.
        QTRY_COMPARE_WITH_TIMEOUT(downloadsWaiting(m_sim), 0, 10000);
        settle(20);
        QCOMPARE(listWithAbandonedRows(), QString());
        QVERIFY(BioService::_digitalTemplates.empty());
        // The abandoned configuration step never went on to its second request.
        QVERIFY(requestsOf(m_sim, QStringLiteral("func_GetConfigMobile")).empty());

        // The server is back: "Tentar novamente" redoes the failed downloads, which now get
        // through; the downloads that only warned are redone from the warnings panel.
        QVERIFY(m_sim.clearFaults());
        h.click(QStringLiteral("tentarNovamente"));
        QTRY_VERIFY_WITH_TIMEOUT(h.find(QStringLiteral("painelAvisos")), 10000);
        for (const char *label : {"Funcionários", "Categorias", "Produtos", "Configurações do servidor"})
            QCOMPARE(h.statusOf(QString::fromUtf8(label)), Status::ok);
        QCOMPARE(listWithAbandonedRows(), QString());
        h.click(QStringLiteral("tentarDeNovo"));
        QTRY_COMPARE_WITH_TIMEOUT(h.top(), QStringLiteral("InitScreen"), 10000);
        for (const QString &function : sevenDownloads()) {
            const int expected = function == u"func_GetEnroll" ? 1 : 2; // the fingerprints never warned
            QCOMPARE(int(requestsOf(m_sim, function).size()), expected);
        }
        QVERIFY(!FuncRepository::funcsList->empty());
        QVERIFY(!CategoryRepository::cats->empty());
        QVERIFY(!ProdRepository::prods->empty());
        QVERIFY(!ProdRepository::barras->empty());
        QVERIFY(!TaraRepository::taras->empty());
        QCOMPARE(listWithAbandonedRows(), QString());
    }

    // Each download's answer is held back a while: if any of them waited for a free connection,
    // it would reach the server only after a first answer had gone out.
    void theSevenDownloadsAreOnTheWireBeforeTheFirstAnswer()
    {
        SplashHarness h;
        h.fakeServer = false;
        QVERIFY(pointAt(h, m_sim.address()));
        StoreSimFault slow;
        slow.delayMs = 300;
        for (const QString &function : sevenDownloads())
            QVERIFY(m_sim.setFault(function, slow));
        h.start();
        QTRY_COMPARE_WITH_TIMEOUT(h.top(), QStringLiteral("InitScreen"), 10000);

        qint64 lastArrival = 0;
        qint64 firstAnswer = std::numeric_limits<qint64>::max();
        for (const QString &function : sevenDownloads()) {
            const auto requests = requestsOf(m_sim, function);
            QCOMPARE(int(requests.size()), 1);
            lastArrival = std::max(lastArrival, requests.front().at("receivedMs").get<qint64>());
            firstAnswer = std::min(firstAnswer, requests.front().at("repliedMs").get<qint64>());
        }
        QVERIFY2(lastArrival < firstAnswer, qPrintable(QStringLiteral("last arrival %1, first answer %2").arg(lastArrival).arg(firstAnswer)));
    }

    // The status line and part of the body came, then the connection closed: that is a lost
    // connection, not an answer the server got wrong.
    void anAnswerCutShortIsNoConnection()
    {
        SplashHarness h;
        h.fakeServer = false;
        QVERIFY(pointAt(h, m_sim.address()));
        StoreSimFault cut;
        cut.dropMidBody = true;
        QVERIFY(m_sim.setFault(QStringLiteral("func_GetFuncionarios"), cut));
        h.start();
        QTRY_VERIFY_WITH_TIMEOUT(h.state().etapaFalha() != nullptr, 10000);
        QCOMPARE(h.state().etapaFalha()->label, QStringLiteral("Funcionários"));
        QCOMPARE(h.textOf(QStringLiteral("erroTitulo")), QStringLiteral("Sem conexão com o servidor"));
        QVERIFY_THROWS_EXCEPTION(platform::ConnectionError, std::rethrow_exception(h.state().etapaFalha()->error));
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
