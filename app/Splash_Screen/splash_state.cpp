#include "Splash_Screen/splash_state.h"

#include "BaseConfigs/host_config.h"
#include "Splash_Screen/splash_support.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/ui/dialogs.h"

#include <QSysInfo>
#include <algorithm>

_SplashScreenState::_SplashScreenState(QWidget *screen, SplashSeams seams)
    : QObject(screen)
    , m_screen(screen)
    , m_seams(std::move(seams))
{
    if (!m_seams.machineId)
        m_seams.machineId = [] { return QSysInfo::machineUniqueId(); };
}

_SplashScreenState::~_SplashScreenState()
{
    // Steps still in flight see this and leave the state alone when they end.
    *m_alive = false;
    m_contagemTimer.stop();
}

void _SplashScreenState::start()
{
    // The zone stays current for the screen's life, so that what a step starts without waiting
    // for it still reports here.
    m_zone = std::make_unique<platform::GuardedZone>([this, alive = m_alive](std::exception_ptr error) {
        if (*alive)
            onEscapedError(error);
        else
            platform::console(QStringLiteral("[SPLASH] Erro não tratado: ") + platform::errorText(error) + QLatin1Char('\n')
                              + platform::errorTrace(error));
    });
    platform::spawn(_executar());
}

void _SplashScreenState::onEscapedError(std::exception_ptr error)
{
    const QString trace = platform::errorTrace(error);
    platform::console(QStringLiteral("[SPLASH] Erro não tratado: ") + platform::errorText(error) + QLatin1Char('\n') + trace);
    if (m_running && !m_etapaFalha && !m_erroNaoTratado && mounted()) {
        m_erroNaoTratado = error;
        m_traceNaoTratado = trace;
        redraw();
    }
}

Fases &_SplashScreenState::fases()
{
    if (!m_fases) {
        m_fases = _montarFases();
        if (m_seams.ajustarFases)
            m_seams.ajustarFases(*m_fases);
    }
    return *m_fases;
}

void _SplashScreenState::redraw()
{
    if (mounted())
        emit changed();
}

bool _SplashScreenState::runIsCurrent(int geracao) const
{
    return geracao == m_geracao && mounted() && !m_etapaFalha && !m_erroNaoTratado;
}

QCoro::Task<> _SplashScreenState::_executar(bool refazerAvisos)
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
            if (etapa->status == _Status::erro || (refazerAvisos && etapa->status == _Status::aviso))
                etapa->status = _Status::pendente;
        }
    }
    redraw();

    for (std::size_t i = 0; i < fases().size(); ++i) {
        _Fase &fase = fases()[i];
        std::vector<std::shared_ptr<_Etapa>> pendentes;
        std::copy_if(fase.etapas.begin(), fase.etapas.end(), std::back_inserter(pendentes),
                     [](const auto &e) { return e->status == _Status::pendente; });

        if (fase.paralela) {
            // Tasks start at once; waiting on them in turn waits for all.
            std::vector<QCoro::Task<>> rodando;
            rodando.reserve(pendentes.size());
            for (const auto &etapa : pendentes)
                rodando.push_back(_rodarEtapa(etapa));
            for (auto &task : rodando)
                co_await std::move(task);
            if (!*alive)
                co_return;
        } else {
            for (const auto &etapa : pendentes) {
                co_await _rodarEtapa(etapa);
                if (!*alive || !runIsCurrent(geracao))
                    co_return;
                if (etapa->status == _Status::erro)
                    break;
            }
        }

        if (!*alive || !runIsCurrent(geracao))
            co_return;
        const auto falha = std::find_if(fase.etapas.begin(), fase.etapas.end(),
                                        [](const auto &e) { return e->status == _Status::erro; });
        if (falha != fase.etapas.end()) {
            m_etapaFalha = *falha;
            m_running = false;
            redraw();
            co_return;
        }
    }

    m_running = false;
    const bool comAviso = std::any_of(fases().begin(), fases().end(), [](const _Fase &f) { return f.status() == _Status::aviso; });
    if (comAviso)
        startCountdown();
    else
        _abrirApp();
}

void _SplashScreenState::startCountdown()
{
    m_avisos = true;
    m_contagem = 5;
    redraw();
    m_contagemTimer.start(1000, true, [this] {
        if (!mounted()) {
            m_contagemTimer.stop();
            return;
        }
        --m_contagem;
        redraw();
        if (m_contagem < 1) {
            m_contagemTimer.stop();
            _abrirApp();
        }
    });
}

QCoro::Task<> _SplashScreenState::_rodarEtapa(std::shared_ptr<_Etapa> etapa)
{
    const auto alive = m_alive;
    etapa->status = _Status::executando;
    redraw();
    try {
        // With a limit the action starts inside it, so that the limit aborts what it requested.
        QCoro::Task<> task = etapa->timeoutMillis ? platform::withTimeout(etapa->action, *etapa->timeoutMillis) : etapa->action();
        co_await std::move(task);
        etapa->status = _Status::ok;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        const QString trace = platform::errorTrace(error);
        platform::console(QStringLiteral("[SPLASH] Falha em \"") + etapa->label + QStringLiteral("\": ") + platform::errorText(error)
                          + QLatin1Char('\n') + trace);
        etapa->error = error;
        etapa->stackTrace = trace;
        etapa->status = etapa->optional ? _Status::aviso : _Status::erro;
    }
    if (*alive)
        redraw();
}

void _SplashScreenState::_abrirApp()
{
    m_contagemTimer.stop();
    m_running = false;
    if (mounted() && m_screen)
        splash_support::pushHome(m_screen);
}

void _SplashScreenState::alternarDetalhes()
{
    m_detalhes = !m_detalhes;
    redraw();
}

std::exception_ptr _SplashScreenState::erroDoPainel() const
{
    return m_etapaFalha ? m_etapaFalha->error : m_erroNaoTratado;
}

QString _SplashScreenState::traceDoPainel() const
{
    return m_etapaFalha ? m_etapaFalha->stackTrace : m_traceNaoTratado;
}

void _SplashScreenState::showTitleDialog(const QString &title)
{
    if (!m_screen)
        return;
    platform::spawn([](QPointer<QWidget> screen, QString title) -> QCoro::Task<> {
        if (screen)
            co_await platform::ui::showDialog(screen, platform::ui::makeTitleDialog(title));
    }(m_screen, title));
}
