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

#include "ball/peso_estabilizador.h"
#include "platform/clock.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class TextController;
}

// The scale the weighing screens drive, decided anew at every step.
enum class BalancaEmUso { bizerba, bluetooth, serial };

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

    // The Bizerba scale when connected, else the Bluetooth one when configured, else the serial one.
    static BalancaEmUso balancaEmUso();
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
        BalancaEmUso tipo = BalancaEmUso::serial;
        const void *link = nullptr;
        qint64 geracao = 0;
        bool ligada = false;
        bool operator==(const Identidade &) const = default;
    };
    static Identidade identidadeAtual();
    static QString &caixa(BalancaEmUso tipo);
    static int trocasTara(BalancaEmUso tipo);

    void tick();
    bool cedeAoPainel();
    void _enviarBalanca(bool enqPrimeiro = false);
    void _pedirPeso();
    void _atualizarPesoLido();
    bool _aplicarPesoBalanca(const QString &texto);
    void _resetEstabilidadePeso();
    // Throws the stable weight away; Confirm off until a new one, the quantity text kept.
    void anularPeso();
    // The checks that void a weight that may be stale; true when they did.
    bool vigiar();
    bool taraConfere(BalancaEmUso tipo) const;
    void enviarBizerba(bool tara, bool preco, bool pedido);
    void definirQuantidade(const QString &texto);

    Produto m_produto;
    platform::TextController &m_quantidade;
    std::function<bool()> m_mostrada;

    bool m_pesando = false;
    bool m_encerrada = false;
    // A live weight panel of the scale settings had the scale at the last tick.
    bool m_cedido = false;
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
    // A Bizerba send still waiting on the host: the next is skipped rather than piled up.
    std::shared_ptr<bool> m_bizerbaOcupada = std::make_shared<bool>(false);
};
