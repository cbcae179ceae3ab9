#include "Splash_Screen/splash_state.h"

#include "Splash_Screen/erro_amigavel.h"
#include "platform/console.h"
#include "platform/errors.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <utility>
#include <algorithm>

SplashScreenState::SplashScreenState(std::shared_ptr<platform::ScreenContext> tela, SplashSeams seams, QObject *parent)
    : QObject(parent)
    , m_tela(std::move(tela))
    , m_seams(std::move(seams))
{
    if (!m_seams.machineId)
        m_seams.machineId = [] { return QSysInfo::machineUniqueId(); };
}

SplashScreenState::~SplashScreenState()
{
    // Steps still in flight see this and leave the state alone when they end.
    *m_alive = false;
    m_contagemTimer.stop();
}

void SplashScreenState::start()
{
    // The zone lives as long as the runner: the runs, the retries and whatever a step starts
    // without waiting for it report here, and nothing of a later screen does.
    if (!m_zone) {
        m_zone = platform::GuardedZone::install(this, [this, alive = m_alive](std::exception_ptr error) {
            if (*alive)
                onEscapedError(error);
            else
                platform::console(QStringLiteral("[SPLASH] Erro não tratado: ") + platform::errorText(error) + QLatin1Char('\n')
                                  + platform::errorTrace(error));
        });
    }
    platform::spawnForScreen(this, [&] { return _executar(); });
}

void SplashScreenState::tentarNovamente()
{
    platform::spawnForScreen(this, [&] { return _executar(false); });
}

void SplashScreenState::tentarDeNovo()
{
    platform::spawnForScreen(this, [&] { return _executar(true); });
}

bool SplashScreenState::mounted() const
{
    return *m_alive && (!m_tela || m_tela->mounted());
}

void SplashScreenState::showTitleDialog(const QString &title)
{
    // A step's dialog (the Bluetooth scale's outcome) shown while the steps still run would be
    // buried under the home screen pushed right after: it waits for the run's next page.
    if (m_running) {
        m_dialogosAdiados << title;
        return;
    }
    if (m_tela)
        m_tela->showTitleDialog(title);
}

void SplashScreenState::mostrarDialogosAdiados()
{
    for (const QString &title : std::exchange(m_dialogosAdiados, {}))
        showTitleDialog(title);
}

void SplashScreenState::onEscapedError(std::exception_ptr error)
{
    const QString trace = platform::errorTrace(error);
    platform::console(QStringLiteral("[SPLASH] Erro não tratado: ") + platform::errorText(error) + QLatin1Char('\n') + trace);
    if (m_running && !m_etapaFalha && !m_erroNaoTratado && mounted()) {
        m_erroNaoTratado = error;
        m_traceNaoTratado = trace;
        emit painelMudou();
    }
}

Fases &SplashScreenState::fases()
{
    if (!m_fases) {
        m_fases = _montarFases();
        if (m_seams.ajustarFases)
            m_seams.ajustarFases(*m_fases);
    }
    return *m_fases;
}

int SplashScreenState::faseDe(const Etapa &etapa) const
{
    if (!m_fases)
        return -1;
    for (std::size_t i = 0; i < m_fases->size(); ++i) {
        const auto &etapas = (*m_fases)[i].etapas;
        if (std::any_of(etapas.begin(), etapas.end(), [&](const auto &e) { return e.get() == &etapa; }))
            return int(i);
    }
    return -1;
}

void SplashScreenState::mudouEtapa(const Etapa &etapa)
{
    const int fase = faseDe(etapa);
    if (fase >= 0 && mounted())
        emit faseMudou(fase);
}

void SplashScreenState::mudouTudo()
{
    if (!mounted())
        return;
    for (std::size_t i = 0; i < fases().size(); ++i)
        emit faseMudou(int(i));
    emit painelMudou();
}

bool SplashScreenState::runIsCurrent(int geracao) const
{
    return geracao == m_geracao && mounted() && !m_etapaFalha && !m_erroNaoTratado;
}

QCoro::Task<> SplashScreenState::_executar(bool refazerAvisos)
{
    const auto alive = m_alive;
    const int geracao = ++m_geracao;
    m_contagemTimer.stop();

    m_running = true;
    m_etapaFalha.reset();
    m_erroNaoTratado = nullptr;
    m_traceNaoTratado.clear();
    m_detalhes = false;
    m_avisos = false;
    for (auto &fase : fases()) {
        for (auto &etapa : fase.etapas) {
            if (etapa->status == Status::erro || (refazerAvisos && etapa->status == Status::aviso))
                etapa->status = Status::pendente;
        }
    }
    mudouTudo();

    for (std::size_t i = 0; i < fases().size(); ++i) {
        Fase &fase = fases()[i];
        std::vector<std::shared_ptr<Etapa>> pendentes;
        std::copy_if(fase.etapas.begin(), fase.etapas.end(), std::back_inserter(pendentes),
                     [](const auto &e) { return e->status == Status::pendente; });

        if (fase.paralela) {
            // Tasks start at once; waiting on them in turn waits for all.
            std::vector<QCoro::Task<>> rodando;
            rodando.reserve(pendentes.size());
            for (const auto &etapa : pendentes)
                rodando.push_back(_rodarEtapa(etapa));
            if (*alive && !m_downloadsIniciados) {
                m_downloadsIniciados = true;
                emit downloadsIniciados();
            }
            for (auto &task : rodando)
                co_await std::move(task);
            if (!*alive)
                co_return;
        } else {
            for (const auto &etapa : pendentes) {
                co_await _rodarEtapa(etapa);
                if (!*alive || !runIsCurrent(geracao))
                    co_return;
                if (etapa->status == Status::erro)
                    break;
            }
        }

        if (!*alive || !runIsCurrent(geracao))
            co_return;
        const auto falha = std::find_if(fase.etapas.begin(), fase.etapas.end(),
                                        [](const auto &e) { return e->status == Status::erro; });
        if (falha != fase.etapas.end()) {
            m_etapaFalha = *falha;
            m_running = false;
            emit painelMudou();
            mostrarDialogosAdiados();
            concluirLeiturasDepois();
            co_return;
        }
    }

    m_running = false;
    const bool comAviso = std::any_of(fases().begin(), fases().end(), [](const Fase &f) { return f.status() == Status::aviso; });
    if (comAviso) {
        startCountdown();
        mostrarDialogosAdiados();
        concluirLeiturasDepois();
    } else {
        _abrirApp();
    }
}

void SplashScreenState::startCountdown()
{
    m_avisos = true;
    m_contagem = 5;
    emit painelMudou();
    m_contagemTimer.start(1000, true, [this] {
        if (!mounted()) {
            m_contagemTimer.stop();
            return;
        }
        --m_contagem;
        emit contagemMudou(m_contagem);
        if (m_contagem < 1) {
            m_contagemTimer.stop();
            _abrirApp();
        }
    });
}

QCoro::Task<> SplashScreenState::_rodarEtapa(std::shared_ptr<Etapa> etapa)
{
    const auto alive = m_alive;
    etapa->status = Status::executando;
    mudouEtapa(*etapa);
    try {
        // With a limit the action starts inside it, so that the limit aborts what it requested.
        // What the action starts without waiting for it, before it first waits, is this runner's
        // to report.
        const auto start = [this, etapa] {
            platform::GuardedZone::Scope inZone(m_zone);
            return etapa->action();
        };
        QCoro::Task<> task = etapa->timeoutMillis ? platform::withTimeout(start, *etapa->timeoutMillis) : start();
        // Server steps are the ones with a limit; one that did not end at once has its request out.
        if (etapa->timeoutMillis && !task.isReady() && *alive && !m_esperouServidor) {
            m_esperouServidor = true;
            emit esperandoServidor();
        }
        co_await std::move(task);
        etapa->status = Status::ok;
    } catch (const platform::TaskEnded &) {
        throw;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        const QString trace = platform::errorTrace(error);
        platform::console(QStringLiteral("[SPLASH] Falha em \"") + etapa->label + QStringLiteral("\": ") + platform::errorText(error)
                          + QLatin1Char('\n') + trace);
        etapa->error = error;
        etapa->stackTrace = trace;
        etapa->status = etapa->optional ? Status::aviso : Status::erro;
    }
    if (*alive)
        mudouEtapa(*etapa);
}

void SplashScreenState::_abrirApp()
{
    m_contagemTimer.stop();
    m_running = false;
    if (mounted())
        emit abrirAppPedido();
    mostrarDialogosAdiados();
    // The home screen is there and its request on its way out.
    concluirLeiturasDepois();
}

void SplashScreenState::concluirLeiturasDepois()
{
    // Queued behind what the home screen has just asked for, which leaves on that turn; owned by
    // the application, so that the reading happens even if the screen goes first.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { concluirLeiturasAdiadas(); }, Qt::QueuedConnection);
}

void SplashScreenState::alternarDetalhes()
{
    m_detalhes = !m_detalhes;
    if (mounted())
        emit painelMudou();
}

std::exception_ptr SplashScreenState::erroDoPainel() const
{
    return m_etapaFalha ? m_etapaFalha->error : m_erroNaoTratado;
}

QString SplashScreenState::traceDoPainel() const
{
    return m_etapaFalha ? m_etapaFalha->stackTrace : m_traceNaoTratado;
}

QString SplashScreenState::detalhesDoPainel() const
{
    std::optional<QString> etapa;
    if (m_etapaFalha)
        etapa = m_etapaFalha->label;
    return detalhesTecnicos(etapa, erroDoPainel(), traceDoPainel(), m_versao);
}
