/*
 * Drives the live weight panel. A repeating timer calls _tick. While the panel is shown, _tick
 * first picks up changed reading preferences. It then takes the weight left in the line scale's
 * mailbox and asks for the next one through the shared feed. Each parsed weight goes to the
 * stabiliser and is kept as the last reading, with its monotonic time. status, statusTexto and
 * figuras judge these against the connection and freshness each time they are asked. The feed
 * subscription made in the constructor is what lets take and request act at all.
 */
#include "ball/peso_ao_vivo.h"

#include "ball/ball_prefs.h"
#include "ball/scales.h"

#include <cmath>

PesoBalancaAoVivo::PesoBalancaAoVivo(std::function<bool()> mostrado, QObject *parent)
    : QObject(parent)
    , m_dono(Scales::shared())
    , m_balancas(*m_dono)
    , m_mostrado(std::move(mostrado))
    , m_intervalo(BallLeituraPrefs::intervaloMs)
    , m_estabilizador(PesoEstabilizador::configurado())
    , m_assinatura(_paramsAtuais())
{
    m_balancas.feed.subscribe(this);
    _iniciarTimer();
}

PesoBalancaAoVivo::~PesoBalancaAoVivo()
{
    m_timer.stop();
    m_balancas.feed.unsubscribe(this);
}

void PesoBalancaAoVivo::_iniciarTimer()
{
    m_timer.stop();
    m_intervalo = BallLeituraPrefs::intervaloMs;
    m_timer.start(m_intervalo, true, [this] { _tick(); });
}

QString PesoBalancaAoVivo::_paramsAtuais()
{
    return QString::number(BallLeituraPrefs::leituras) + u'/' + QString::number(BallLeituraPrefs::toleranciaG) + u'/'
           + QString::number(BallLeituraPrefs::histereseG);
}

void PesoBalancaAoVivo::_aplicarParametros()
{
    // Only a new interval needs a timer restart; window, tolerance and hysteresis changes go
    // through the signature below.
    if (BallLeituraPrefs::intervaloMs != m_intervalo)
        _iniciarTimer();
    const QString assinatura = _paramsAtuais();
    if (assinatura != m_assinatura) {
        m_assinatura = assinatura;
        // A new stabiliser starts with an empty window, so no stable weight survives a change of
        // parameters.
        m_estabilizador = PesoEstabilizador::configurado();
    }
}

bool PesoBalancaAoVivo::_conectada() const
{
    return m_balancas.daLinha().isConnected();
}

void PesoBalancaAoVivo::_tick()
{
    if (m_mostrado && !m_mostrado())
        return;
    _aplicarParametros();
    if (!_conectada()) {
        m_estabilizador.reset();
        m_ultima.reset();
        m_horaLeitura.reset();
        emit changed();
        return;
    }
    // The weight taken now answers the request of the tick before.
    Scale &balanca = m_balancas.daLinha();
    const QString texto = m_balancas.feed.take(this, balanca);
    // Asked only after take, so the mailbox is emptied before the answer to this request can fill
    // it.
    m_balancas.feed.request(this, balanca);
    bool ok = false;
    const double kg = texto.toDouble(&ok);
    // A text that is not a number leaves the held reading and its time untouched, so freshness
    // runs out after frescorMs. This includes the empty text take gives when there is no weight or
    // another consumer weighs.
    if (ok && std::isfinite(kg)) {
        m_estabilizador.adicionar(kg);
        m_ultima = texto;
        m_horaLeitura = platform::Clock::instance().monotonicMillis();
    }
    emit changed();
}

bool PesoBalancaAoVivo::fresca() const
{
    // Example: a reading at 10000 ms is fresh until 12999 ms and stale from 13000 ms.
    return m_horaLeitura && platform::Clock::instance().monotonicMillis() - *m_horaLeitura < frescorMs;
}

PesoBalancaAoVivo::Status PesoBalancaAoVivo::status() const
{
    if (!_conectada())
        return Status::SemBalanca;
    if (!fresca())
        return Status::Aguardando;
    // A stable weight of zero or less shows as Oscilando.
    if (m_estabilizador.estavel && *m_estabilizador.estavel > 0)
        return Status::Estavel;
    return Status::Oscilando;
}

QString PesoBalancaAoVivo::statusTexto() const
{
    switch (status()) {
    case Status::SemBalanca: return QStringLiteral("Nenhuma balança conectada");
    case Status::Estavel:
        return QStringLiteral("Estável: ") + m_estabilizador.peso() + QStringLiteral(" kg (libera o Confirmar)");
    case Status::Oscilando: return QStringLiteral("Balança respondendo (oscilando)");
    case Status::Aguardando: return QStringLiteral("Conectada, aguardando peso...");
    }
    return {};
}

QString PesoBalancaAoVivo::figuras() const
{
    if (_conectada() && m_ultima)
        return *m_ultima + QStringLiteral(" kg");
    return QStringLiteral("-- kg");
}
