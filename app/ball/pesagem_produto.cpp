#include "ball/pesagem_produto.h"

#include "ball/ball_prefs.h"
#include "ball/scale_frames.h"
#include "ball/scales.h"
#include "core/repositories/tara_repository.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/guarded_zone.h"
#include "platform/text_controller.h"
#include "utils/decimal.h"

#include <QPointer>
#include <algorithm>

namespace {

// Tare and price go out again once this much has passed since the last full send.
constexpr qint64 reenvioMs = 950;
// A weight is looked for this long after it was asked for.
constexpr qint64 leituraMs = 200;
constexpr qint64 manualMs = 1000;
constexpr int periodoBizerbaMs = 1000;

qint64 agora()
{
    return platform::Clock::instance().monotonicMillis();
}

bool negativa(const QString &tara)
{
    QString texto = tara;
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    return decimal::numberOr0(texto) < 0;
}

// One exchange with the scale: its steps one after the other (the Bizerba scale answers through
// the host, never in parallel with the previous send; a stream scale's steps finish at once), and
// its failures stay on the console.
QCoro::Task<> enviarNaBalanca(QPointer<Scale> balanca, std::shared_ptr<bool> ocupada, std::optional<QString> tara,
                              std::optional<QString> preco, bool pedido)
{
    if (tara || preco)
        platform::checkEffect(QStringLiteral("O envio de preço e tara à balança"));
    try {
        if (balanca && tara)
            co_await balanca->setTare(*tara);
        if (balanca && preco)
            co_await balanca->setPrice(*preco);
        if (balanca && pedido)
            co_await balanca->requestWeight();
    } catch (const platform::TaskEnded &) {
        throw;
    } catch (...) {
        platform::console(QStringLiteral("[BALANÇA] ") + platform::errorText(std::current_exception()));
    }
    *ocupada = false;
}

QCoro::Task<> zerar(QPointer<Scale> balanca)
{
    platform::checkEffect(QStringLiteral("A limpeza de preço e tara da balança"));
    try {
        if (balanca)
            co_await balanca->clearPriceAndTare();
    } catch (const platform::TaskEnded &) {
        throw;
    } catch (...) {
        platform::console(QStringLiteral("[BALANÇA] ") + platform::errorText(std::current_exception()));
    }
}

} // namespace

PesagemProduto::PesagemProduto(Produto produto, platform::TextController &quantidade, std::function<bool()> mostrada,
                               QObject *parent)
    : QObject(parent)
    , m_produto(std::move(produto))
    , m_quantidade(quantidade)
    , m_mostrada(std::move(mostrada))
    , m_dono(Scales::shared())
    , m_balancas(*m_dono)
{
    // A quantity typed over the weight is not a weight: Confirm waits for the next reading.
    connect(&m_quantidade, &platform::TextController::changed, this, [this] {
        if (m_aplicando || !m_pesando || m_encerrada || !m_mostrada())
            return;
        if (std::exchange(m_confirmarAtivo, false))
            emit mudou();
    });
}

PesagemProduto::~PesagemProduto()
{
    m_balancas.feed.unsubscribe(this);
}

Scale &PesagemProduto::balancaEmUso() const
{
    return m_balancas.emUso();
}

bool PesagemProduto::_usaBalancaKg() const
{
    return BallPrefs::ballOn && m_produto.unidade == QLatin1String("KG");
}

qint64 PesagemProduto::silencioMaximoMs() const
{
    return std::max<qint64>(3000, 3 * qint64(m_periodoMs));
}

PesagemProduto::Identidade PesagemProduto::identidadeAtual() const
{
    const Scale &balanca = balancaEmUso();
    return {&balanca, balanca.connectionChanges(), balanca.isConnected()};
}

bool PesagemProduto::taraConfere(const Scale &balanca) const
{
    return balanca.tareGrams() == scale_frames::taraGramas(m_taraTexto);
}

void PesagemProduto::_resetEstabilidadePeso()
{
    m_filtroPeso = m_balancas.bizerba.isConnected() ? PesoEstabilizador::exato() : PesoEstabilizador::configurado();
    // From the product's tare, not plainly off: a manual reading must not lift the block.
    m_taraNegativa = negativa(m_taraTexto);
    m_confirmarAtivo = !_usaBalancaKg();
}

void PesagemProduto::anularPeso()
{
    _resetEstabilidadePeso();
    m_ultimaLeitura = agora();
}

void PesagemProduto::definirQuantidade(const QString &texto)
{
    m_aplicando = true;
    m_quantidade.setText(texto);
    m_aplicando = false;
}

void PesagemProduto::iniciar()
{
    if (m_encerrada)
        return;
    lendoBalanca = true;
    m_pesando = true;
    QString tara = TaraRepository::getTaraPorProduto(m_produto.codProd);
    if (tara.isEmpty() || tara == QLatin1String("0"))
        tara = QStringLiteral("0.000");
    m_taraTexto = tara;
    _resetEstabilidadePeso();
    m_precoTexto = decimal::format(decimal::numberOr0(m_produto.precoReal), 2);
    m_balancas.feed.subscribe(this);
    balancaEmUso().mailbox().clear();
    m_identidade = identidadeAtual();
    m_trocasVistas = balancaEmUso().tareChanges();
    m_lendoVisto = true;
    _enviarBalanca();
    m_leitura.start(leituraMs, false, [this] { _atualizarPesoLido(); });
    m_periodoMs = m_balancas.bizerba.isConnected() ? periodoBizerbaMs : std::clamp(BallLeituraPrefs::intervaloMs, 300, 3000);
    m_ultimoEnvio = agora();
    m_ultimaLeitura = m_ultimoEnvio;
    m_timer.start(m_periodoMs, true, [this] { tick(); });
    emit mudou();
}

bool PesagemProduto::temAVez()
{
    // Not yet weighing (a manual reading of a product opened from a label) or never subscribed:
    // nobody is kept from the scale by it.
    if (!m_balancas.feed.subscribed(this))
        return true;
    switch (m_balancas.feed.turn(this)) {
    case WeightFeed::Turn::other:
        return false;
    case WeightFeed::Turn::back:
        // What the other consumer asked for was weighed without this product's tare.
        anularPeso();
        balancaEmUso().mailbox().clear();
        emit mudou();
        break;
    case WeightFeed::Turn::yours:
        break;
    }
    return true;
}

void PesagemProduto::tick()
{
    // A screen under another add-product screen leaves the scale to that one.
    if (!m_mostrada() || !temAVez())
        return;
    const qint64 instante = agora();
    if (instante - m_ultimoEnvio < reenvioMs) {
        _pedirPeso();
    } else {
        m_ultimoEnvio = instante;
        _enviarBalanca(true);
    }
    m_leitura.start(leituraMs, false, [this] { _atualizarPesoLido(); });
}

void PesagemProduto::enviar(bool tara, const std::optional<QString> &preco, bool pedido)
{
    if (*m_ocupada)
        return;
    *m_ocupada = true;
    const std::optional<QString> textoTara = tara ? std::optional<QString>(m_taraTexto) : std::nullopt;
    const QPointer<Scale> balanca = &balancaEmUso();
    // Ownerless: an exchange with the scale is finished even when the weighing ends, so that the
    // scale is never left between a tare and its price.
    platform::spawnEffect([&] { return enviarNaBalanca(balanca, m_ocupada, textoTara, preco, pedido); });
}

void PesagemProduto::_enviarBalanca(bool enqPrimeiro)
{
    Q_UNUSED(enqPrimeiro)
    if (!lendoBalanca)
        return;
    if (m_taraNegativa) {
        m_confirmarAtivo = false;
        platform::console(QStringLiteral("[BALANÇA] Tara negativa bloqueada: ") + m_taraTexto);
        emit mudou();
        return;
    }
    enviar(true, m_precoTexto, true);
}

void PesagemProduto::_pedirPeso()
{
    if (!lendoBalanca || m_taraNegativa)
        return;
    enviar(false, std::nullopt, true);
}

bool PesagemProduto::vigiar()
{
    if (!m_pesando)
        return false;
    bool anular = false;
    const Identidade id = identidadeAtual();
    if (!m_identidade || !(*m_identidade == id)) {
        // Disconnected, reconnected or another scale: what it weighed before is not this weight.
        anular = m_identidade.has_value();
        m_identidade = id;
        m_trocasVistas = balancaEmUso().tareChanges();
    }
    const int trocas = balancaEmUso().tareChanges();
    if (trocas != m_trocasVistas) {
        m_trocasVistas = trocas;
        anular = true;
    }
    if (m_lendoVisto && !lendoBalanca)
        anular = true; // another add-product screen switched the weighing off
    m_lendoVisto = lendoBalanca;
    const bool temPeso = m_filtroPeso.ultima.has_value() || m_confirmarAtivo;
    if (temPeso && agora() - m_ultimaLeitura > silencioMaximoMs())
        anular = true;
    if (anular)
        anularPeso();
    return anular;
}

void PesagemProduto::_atualizarPesoLido()
{
    if (!m_mostrada() || !temAVez())
        return;
    const bool anulado = vigiar();
    // Only the scale in use: a port opened elsewhere must not feed this weighing.
    Scale &balanca = balancaEmUso();
    const QString texto = m_balancas.feed.take(this, balanca);
    if (texto.isEmpty()) {
        if (anulado)
            emit mudou();
        return;
    }
    // Weighed before this product's tare reached the scale: it is another weight.
    if (m_pesando && !taraConfere(balanca)) {
        if (anulado)
            emit mudou();
        return;
    }
    _aplicarPesoBalanca(texto);
    emit mudou();
}

bool PesagemProduto::_aplicarPesoBalanca(const QString &texto)
{
    if (texto.isEmpty())
        return false;
    QString ponto = texto;
    ponto.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<double> kg = decimal::number(ponto);
    if (!kg)
        return false;
    m_filtroPeso.adicionar(*kg);
    definirQuantidade(m_filtroPeso.peso());
    m_confirmarAtivo = !m_taraNegativa && m_filtroPeso.estavel && *m_filtroPeso.estavel > 0;
    m_ultimaLeitura = agora();
    return true;
}

void PesagemProduto::_lerPesoManual()
{
    if (!BallPrefs::ballOn || m_encerrada)
        return;
    _resetEstabilidadePeso();
    emit mudou();
    if (m_taraNegativa) {
        // The scale is never driven under a negative tare, not even by hand.
        platform::console(QStringLiteral("[BALANÇA] Tara negativa bloqueada: ") + m_taraTexto);
        return;
    }
    const QString preco = decimal::format(decimal::numberOr0(m_produto.precoReal), 2);
    Scale &balanca = balancaEmUso();
    balanca.mailbox().clear();
    enviar(false, preco, true);
    m_manual.start(manualMs, false, [this] {
        if (!m_mostrada())
            return;
        Scale &emUso = balancaEmUso();
        QString &mailbox = emUso.mailbox();
        if (!mailbox.isEmpty()) {
            const QString texto = mailbox;
            mailbox.clear();
            if (!m_pesando || taraConfere(emUso))
                _aplicarPesoBalanca(texto);
        }
        emit mudou();
        if (m_balancas.bizerba.mailbox().isEmpty() && m_balancas.bluetooth.mailbox().isEmpty()
            && m_balancas.serial.mailbox().isEmpty())
            emit selecionarQuantidade();
    });
}

void PesagemProduto::retomar()
{
    if (!m_pesando || m_encerrada)
        return;
    lendoBalanca = true;
    m_lendoVisto = true;
    anularPeso();
    // Voided here already: the feed's turn need not void it again.
    m_balancas.feed.acknowledge(this);
    m_identidade = identidadeAtual();
    m_trocasVistas = balancaEmUso().tareChanges();
    balancaEmUso().mailbox().clear();
    // The screen that closed above cleared price and tare on the scale: send this product's again.
    m_ultimoEnvio = agora();
    _enviarBalanca(true);
    m_leitura.start(leituraMs, false, [this] { _atualizarPesoLido(); });
    emit mudou();
}

void PesagemProduto::encerrar()
{
    if (std::exchange(m_encerrada, true))
        return;
    lendoBalanca = false;
    m_balancas.feed.unsubscribe(this);
    m_timer.stop();
    m_leitura.stop();
    m_manual.stop();
    if (!(BallPrefs::ballOn && m_produto.unidade == QLatin1String("KG")))
        return;
    const QPointer<Scale> balanca = &balancaEmUso();
    // Ownerless: zeroing the scale is what leaving the weighing does; it outlives the screen.
    platform::spawnEffect([&] { return zerar(balanca); });
}
