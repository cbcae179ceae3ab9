#include "ball/pesagem_produto.h"

#include "BaseConfigs/host_config.h"
#include "ball/ball_prefs.h"
#include "ball/bizerba_ball.h"
#include "ball/peso_ao_vivo.h"
#include "ball/blue_ball.h"
#include "ball/scale_frames.h"
#include "ball/serial_ball.h"
#include "core/repositories/tara_repository.h"
#include "platform/bluetooth/bluetooth_serial.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/guarded_zone.h"
#include "platform/text_controller.h"
#include "utils/decimal.h"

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

// The Bizerba operations answer through the host; they run one after the other, never in parallel
// with the previous send, and their failures stay on the console.
QCoro::Task<> enviarNaBizerba(std::shared_ptr<bool> ocupada, std::optional<QString> tara, std::optional<QString> preco,
                             bool pedido)
{
    try {
        if (tara)
            co_await BizerbaBall::sendTara(*tara);
        if (preco)
            co_await BizerbaBall::sendPrice(*preco);
        if (pedido)
            co_await BizerbaBall::priceTrigger();
    } catch (const platform::TaskEnded &) {
        throw;
    } catch (...) {
        platform::console(QStringLiteral("[BALANÇA] ") + platform::errorText(std::current_exception()));
    }
    *ocupada = false;
}

QCoro::Task<> zerarBizerba()
{
    try {
        co_await BizerbaBall::resetPriceAndTara();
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
{
    // A quantity typed over the weight is not a weight: Confirm waits for the next reading.
    connect(&m_quantidade, &platform::TextController::changed, this, [this] {
        if (m_aplicando || !m_pesando || m_encerrada || !m_mostrada())
            return;
        if (std::exchange(m_confirmarAtivo, false))
            emit mudou();
    });
}

PesagemProduto::~PesagemProduto() = default;

BalancaEmUso PesagemProduto::balancaEmUso()
{
    if (BizerbaBall::connected)
        return BalancaEmUso::bizerba;
    if (ballBlue)
        return BalancaEmUso::bluetooth;
    return BalancaEmUso::serial;
}

bool PesagemProduto::_usaBalancaKg() const
{
    return BallPrefs::ballOn && m_produto.unidade == QLatin1String("KG");
}

qint64 PesagemProduto::silencioMaximoMs() const
{
    return std::max<qint64>(3000, 3 * qint64(m_periodoMs));
}

QString &PesagemProduto::caixa(BalancaEmUso tipo)
{
    switch (tipo) {
    case BalancaEmUso::bizerba:
        return BizerbaBall::peso;
    case BalancaEmUso::bluetooth:
        return BlueBall::peso;
    case BalancaEmUso::serial:
        break;
    }
    return SerialBall::peso;
}

int PesagemProduto::trocasTara(BalancaEmUso tipo)
{
    switch (tipo) {
    case BalancaEmUso::bizerba:
        // Sent at once: the tare held is the tare on the scale.
        return BizerbaBall::taraG;
    case BalancaEmUso::bluetooth:
        return BlueBall::trocasTara;
    case BalancaEmUso::serial:
        break;
    }
    return SerialBall::trocasTara;
}

PesagemProduto::Identidade PesagemProduto::identidadeAtual()
{
    Identidade id;
    id.tipo = balancaEmUso();
    switch (id.tipo) {
    case BalancaEmUso::bizerba:
        id.ligada = BizerbaBall::connected;
        break;
    case BalancaEmUso::bluetooth:
        id.link = BlueBall::connection.data();
        id.ligada = BlueBall::conectado();
        break;
    case BalancaEmUso::serial:
        id.geracao = SerialBall::loopGeneration;
        id.ligada = SerialBall::portName.has_value();
        break;
    }
    return id;
}

bool PesagemProduto::taraConfere(BalancaEmUso tipo) const
{
    const qint64 gramas = scale_frames::taraGramas(m_taraTexto);
    switch (tipo) {
    case BalancaEmUso::bizerba:
        return BizerbaBall::taraG == gramas;
    case BalancaEmUso::bluetooth:
        return BlueBall::taraGramas == gramas;
    case BalancaEmUso::serial:
        break;
    }
    return SerialBall::taraGramas == gramas;
}

void PesagemProduto::_resetEstabilidadePeso()
{
    m_filtroPeso = BizerbaBall::connected ? PesoEstabilizador::exato() : PesoEstabilizador::configurado();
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
    caixa(balancaEmUso()).clear();
    m_identidade = identidadeAtual();
    m_trocasVistas = trocasTara(m_identidade->tipo);
    m_lendoVisto = true;
    _enviarBalanca();
    m_leitura.start(leituraMs, false, [this] { _atualizarPesoLido(); });
    m_periodoMs = BizerbaBall::connected ? periodoBizerbaMs : std::clamp(BallLeituraPrefs::intervaloMs, 300, 3000);
    m_ultimoEnvio = agora();
    m_ultimaLeitura = m_ultimoEnvio;
    m_timer.start(m_periodoMs, true, [this] { tick(); });
    emit mudou();
}

bool PesagemProduto::cedeAoPainel()
{
    // The scale settings' live panel reads the same mailboxes and has no tare of ours: while one
    // is open this weighing neither polls nor takes weights, and settles from scratch after it.
    if (PesoBalancaAoVivo::ativos() > 0) {
        m_cedido = true;
        return true;
    }
    if (std::exchange(m_cedido, false)) {
        anularPeso();
        caixa(balancaEmUso()).clear();
        emit mudou();
    }
    return false;
}

void PesagemProduto::tick()
{
    // A screen under another add-product screen leaves the scale to that one.
    if (!m_mostrada() || cedeAoPainel())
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

void PesagemProduto::enviarBizerba(bool tara, bool preco, bool pedido)
{
    if (*m_bizerbaOcupada)
        return;
    *m_bizerbaOcupada = true;
    const std::optional<QString> textoTara = tara ? std::optional<QString>(m_taraTexto) : std::nullopt;
    const std::optional<QString> textoPreco = preco ? std::optional<QString>(m_precoTexto) : std::nullopt;
    // Ownerless: an exchange with the scale is finished even when the weighing ends, so that the
    // scale is never left between a tare and its price.
    // Ownerless: an exchange with the scale is finished even when the weighing ends, so that the
    // scale is never left between a tare and its price.
    platform::spawn([&] { return enviarNaBizerba(m_bizerbaOcupada, textoTara, textoPreco, pedido); });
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
    switch (balancaEmUso()) {
    case BalancaEmUso::bizerba:
        enviarBizerba(true, true, true);
        break;
    case BalancaEmUso::bluetooth:
        BlueBall::sendTara(m_taraTexto);
        BlueBall::sendPrice(m_precoTexto);
        BlueBall::priceTrigger();
        break;
    case BalancaEmUso::serial:
        SerialBall::sendTara(m_taraTexto);
        SerialBall::sendPrice(m_precoTexto);
        SerialBall::priceTrigger();
        break;
    }
}

void PesagemProduto::_pedirPeso()
{
    if (!lendoBalanca || m_taraNegativa)
        return;
    switch (balancaEmUso()) {
    case BalancaEmUso::bizerba:
        enviarBizerba(false, false, true);
        break;
    case BalancaEmUso::bluetooth:
        BlueBall::priceTrigger();
        break;
    case BalancaEmUso::serial:
        SerialBall::priceTrigger();
        break;
    }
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
        m_trocasVistas = trocasTara(id.tipo);
    }
    const int trocas = trocasTara(id.tipo);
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
    if (!m_mostrada() || cedeAoPainel())
        return;
    const bool anulado = vigiar();
    // Only the scale in use: a port opened elsewhere must not feed this weighing.
    const BalancaEmUso tipo = balancaEmUso();
    QString &mailbox = caixa(tipo);
    if (mailbox.isEmpty()) {
        if (anulado)
            emit mudou();
        return;
    }
    const QString texto = mailbox;
    mailbox.clear();
    // Weighed before this product's tare reached the scale: it is another weight.
    if (m_pesando && !taraConfere(tipo)) {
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
    const BalancaEmUso tipo = balancaEmUso();
    caixa(tipo).clear();
    switch (tipo) {
    case BalancaEmUso::bizerba: {
        if (*m_bizerbaOcupada)
            break;
        *m_bizerbaOcupada = true;
        // Ownerless, as in enviarBizerba.
        // Ownerless, as in enviarBizerba.
        platform::spawn([&] { return enviarNaBizerba(m_bizerbaOcupada, std::nullopt, std::optional<QString>(preco), true); });
        break;
    }
    case BalancaEmUso::bluetooth:
        BlueBall::sendPrice(preco);
        BlueBall::priceTrigger();
        break;
    case BalancaEmUso::serial:
        SerialBall::sendPrice(preco);
        SerialBall::priceTrigger();
        break;
    }
    m_manual.start(manualMs, false, [this] {
        if (!m_mostrada())
            return;
        const BalancaEmUso emUso = balancaEmUso();
        QString &mailbox = caixa(emUso);
        if (!mailbox.isEmpty()) {
            const QString texto = mailbox;
            mailbox.clear();
            if (!m_pesando || taraConfere(emUso))
                _aplicarPesoBalanca(texto);
        }
        emit mudou();
        if (BizerbaBall::peso.isEmpty() && BlueBall::peso.isEmpty() && SerialBall::peso.isEmpty())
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
    m_identidade = identidadeAtual();
    m_trocasVistas = trocasTara(m_identidade->tipo);
    caixa(m_identidade->tipo).clear();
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
    m_timer.stop();
    m_leitura.stop();
    m_manual.stop();
    if (!(BallPrefs::ballOn && m_produto.unidade == QLatin1String("KG")))
        return;
    switch (balancaEmUso()) {
    case BalancaEmUso::bizerba:
        // Ownerless: zeroing the scale is what leaving the weighing does; it outlives the screen.
        // Ownerless: zeroing the scale is what leaving the weighing does; it outlives the screen.
        platform::spawn([&] { return zerarBizerba(); });
        break;
    case BalancaEmUso::bluetooth:
        BlueBall::sendTara(QStringLiteral("0.000"));
        BlueBall::sendPrice(QStringLiteral("0.00"));
        BlueBall::priceTrigger();
        break;
    case BalancaEmUso::serial:
        SerialBall::sendTara(QStringLiteral("0.000"));
        SerialBall::sendPrice(QStringLiteral("0.00"));
        SerialBall::priceTrigger();
        break;
    }
}
