#pragma once
// The live weighing of one product sold by the kilogram, as the add-product screen runs it: price
// and tare sent to the scale in use, weight requests at a steady pace on the application clock,
// each weight taken from that scale's mailbox into a stabiliser, the settling weight written into
// the quantity text, and Confirm allowed only for a stable weight above zero. No widgets: the
// screen owns one, tells it when it opens, closes, is tapped, and redraws on `mudou`.
//
// Besides the plain rules it guards against stale or foreign weights: only the scale in use feeds
// it, a reading taken under another tare than this product's is dropped, and the stable weight is
// thrown away (Confirm off, text kept) when that scale disconnects or changes, when the tare on
// the scale changes, after a silence of max(3 s, 3 periods), when another screen stopped the
// weighing, and when someone types over the weight.
//
// It reaches the scales through the weight feed (ball/scales.h) from its weighing start to its
// closing: while the live weight panel of the scale settings, opened over it, has the scale, it
// neither asks nor takes weights, and it settles from scratch once the scale is back.

#include "ball/peso_estabilizador.h"
#include "ball/scale.h"
#include "platform/clock.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class TextController;
}

class Scales;

class PesagemProduto : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PesagemProduto)

public:
    struct Produto
    {
        QString codProd;
        QString unidade;   // "KG" or "UN"
        QString precoReal; // as the server sent it
    };

    // `quantidade` is the screen's quantity text; `mostrada` says whether the screen is still
    // shown and is the one in front (a screen under another add-product screen pauses).
    PesagemProduto(Produto produto, platform::TextController &quantidade, std::function<bool()> mostrada,
                   QObject *parent = nullptr);
    ~PesagemProduto() override;

    // The Bizerba scale when connected, else the Bluetooth one when configured, else the serial
    // one; decided anew at every step.
    Scale &balancaEmUso() const;
    // A scale is in use and the product is sold by the kilogram.
    bool _usaBalancaKg() const;

    // The weighing start: lendoBalanca on, tare and price sent, the timer running.
    void iniciar();
    // The closing steps: timer off and, for a product sold by the kilogram on a scale in use,
    // price and tare cleared on the scale. Idempotent.
    void encerrar();
    // The tap on the scale picture: a fresh reading by hand.
    void _lerPesoManual();
    // The screen is in front again after another add-product screen above it closed (which
    // switched the weighing off): the stable weight is void, the next tick sends everything again.
    void retomar();

    // Weighing is on: the screen in front polls the scale. Process-wide, as another add-product
    // screen's closing clears it.
    static inline bool lendoBalanca = false;

    bool pesando() const { return m_pesando; }
    bool confirmarAtivo() const { return m_confirmarAtivo; }
    bool taraNegativa() const { return m_taraNegativa; }
    const QString &taraTexto() const { return m_taraTexto; }
    const QString &precoTexto() const { return m_precoTexto; }
    int periodoMs() const { return m_periodoMs; }
    bool timerAtivo() const { return m_timer.isActive(); }
    const PesoEstabilizador &filtroPeso() const { return m_filtroPeso; }

    // A weight request stays unanswered this long before the stable weight is void.
    qint64 silencioMaximoMs() const;

signals:
    // Something the screen shows changed (Confirm, the weight).
    void mudou();
    // A manual reading found no weight anywhere: the quantity text should be selected whole.
    void selecionarQuantidade();

private:
    struct Identidade
    {
        const Scale *balanca = nullptr;
        int conexoes = 0;
        bool ligada = false;
        bool operator==(const Identidade &) const = default;
    };
    Identidade identidadeAtual() const;

    void tick();
    // False while another consumer of the feed has the scale; the first look after it is back
    // voids the weight and the mailbox.
    bool temAVez();
    void _enviarBalanca(bool enqPrimeiro = false);
    void _pedirPeso();
    void _atualizarPesoLido();
    bool _aplicarPesoBalanca(const QString &texto);
    void _resetEstabilidadePeso();
    // Throws the stable weight away; Confirm off until a new one, the quantity text kept.
    void anularPeso();
    // The checks that void a weight that may be stale; true when they did.
    bool vigiar();
    bool taraConfere(const Scale &balanca) const;
    // Tare, price and a request as asked, one after the other, on the scale in use; skipped while
    // the previous exchange still waits on the host (the Bizerba scale).
    void enviar(bool tara, const std::optional<QString> &preco, bool pedido);
    void definirQuantidade(const QString &texto);

    Produto m_produto;
    platform::TextController &m_quantidade;
    std::function<bool()> m_mostrada;

    std::shared_ptr<Scales> m_dono;
    Scales &m_balancas;
    bool m_pesando = false;
    bool m_encerrada = false;
    bool m_confirmarAtivo = true;
    bool m_taraNegativa = false;
    QString m_taraTexto = QStringLiteral("0.000");
    QString m_precoTexto;
    PesoEstabilizador m_filtroPeso = PesoEstabilizador::exato();
    // Monotonic, so a wall-clock step back cannot stall the re-sends.
    qint64 m_ultimoEnvio = 0;
    int m_periodoMs = 500;
    platform::Timer m_timer;
    platform::Timer m_leitura;
    platform::Timer m_manual;

    std::optional<Identidade> m_identidade;
    int m_trocasVistas = 0;
    bool m_lendoVisto = false;
    qint64 m_ultimaLeitura = 0;
    bool m_aplicando = false;
    // An exchange still waiting on the host: the next is skipped rather than piled up.
    std::shared_ptr<bool> m_ocupada = std::make_shared<bool>(false);
};
