#include "core/flows/add_prod_flow.h"

#include "BaseConfigs/local_cmd.h"
#include "BaseConfigs/whole_number.h"
#include "core/order_state.h"
#include "core/repositories/obs_repository.h"
#include "core/services/bizerba_prefs.h"
#include "core/services/comanda_insert.h"
#include "platform/async.h"
#include "platform/console.h"
#include "utils/decimal.h"

#include <QPointer>
#include <optional>

namespace {

// The insert and what its success brings outside the screen, to the server's answer. Nothing here
// belongs to a screen: it holds copies only.
QCoro::Task<ComandaInsert::Outcome> inserir(nlohmann::ordered_json body, qint64 numComanda, std::optional<EtiquetaItem> etiqueta,
                                            AddProdFlow::ImprimirEtiqueta imprimir)
{
    const ComandaInsert::Outcome outcome = co_await ComandaInsert::post(std::move(body));
    if (!outcome.ok)
        co_return outcome;
    // The count is the comanda's: kept also after "Início" (it stays until the next opening),
    // but never added to another comanda opened meanwhile.
    if (LocalCmd::numComanda == numComanda || LocalCmd::numComanda == 0)
        OrderState::current().itemInserted();
    // Started, not awaited.
    if (etiqueta && isBizerba && imprimir)
        imprimir(*etiqueta);
    co_return outcome;
}

} // namespace

AddProdFlow::AddProdFlow(Prods produto, platform::TextController &quantidade, std::function<bool()> mostrada,
                         std::shared_ptr<platform::ScreenContext> tela, QObject *parent)
    : QObject(parent)
    , m_produto(std::move(produto))
    , m_quantidade(quantidade)
    , m_tela(std::move(tela))
{
    m_pesagem = new PesagemProduto({m_produto.codProd, m_produto.flgUnidadeVenda, m_produto.vlrPrecoReal}, m_quantidade,
                                   std::move(mostrada), this);
    connect(m_pesagem, &PesagemProduto::mudou, this, &AddProdFlow::mudou);
}

QString AddProdFlow::quantidade() const
{
    return m_lerQuantidade ? m_lerQuantidade() : m_quantidade.text();
}

void AddProdFlow::abrir()
{
    m_quantidade.setText(QStringLiteral("1"));
    // The keypad types the quantity from now on; a scanned label's quantity is used up here.
    const QString etiqueta = OrderState::current().addProdOpened();
    if (etiqueta.isEmpty()) {
        // Weighed only when a scale is in use and the product is sold by the kilogram.
        if (m_pesagem->_usaBalancaKg())
            m_pesagem->iniciar();
    } else {
        m_quantidade.setText(etiqueta);
    }
}

QCoro::Task<> AddProdFlow::loadPresets()
{
    QPointer<AddProdFlow> self = this;
    try {
        ObsRepository repository;
        const RecordList<Pre_obs> all = co_await repository.retornaObs();
        if (!self || !self->m_tela->mounted())
            co_return;
        for (const auto &obs : all) {
            if (obs->idDepartamento == self->m_produto.codDepart)
                self->m_obsDepartamento.push_back(obs);
        }
        emit self->mudou();
    } catch (const std::exception &error) {
        // The screen works without presets.
        platform::console(QStringLiteral("[AddProd] Observações não carregadas: ") + QString::fromUtf8(error.what()));
    }
    if (self)
        emit self->presetsLoaded();
}

void AddProdFlow::plus()
{
    const auto n = decimal::number(quantidade());
    if (!n)
        return;
    m_quantidade.setText(decimal::format(*n + 1, 0));
}

void AddProdFlow::minus()
{
    const auto n = decimal::number(quantidade());
    if (!n || *n <= 1)
        return;
    m_quantidade.setText(decimal::format(*n - 1, 0));
}

void AddProdFlow::addPreset(int row)
{
    if (row < 0 || std::size_t(row) >= m_obsDepartamento.size())
        return;
    const QString text = m_obsDepartamento[std::size_t(row)]->observacao;
    if (m_obsAdicionadas.contains(text)) {
        m_tela->showTitleDialog(QStringLiteral("Essa observação já foi adicionada."));
        return;
    }
    m_obsAdicionadas << text;
    emit mudou();
}

void AddProdFlow::addTyped()
{
    m_obsAdicionadas << m_obsController.text();
    m_obsController.clear();
    emit mudou();
}

void AddProdFlow::removeAdded(int row)
{
    if (row < 0 || row >= m_obsAdicionadas.size())
        return;
    m_obsAdicionadas.removeAt(row);
    emit mudou();
}

void AddProdFlow::reject(const QString &message)
{
    m_liberado = true;
    m_tela->showTitleDialog(message);
    emit confirmEnded();
}

QCoro::Task<> AddProdFlow::confirmar()
{
    // While weighing, only a stable weight may be posted (a typed one is not a weight).
    if (!m_pesagem->confirmarAtivo())
        co_return;
    // Set before anything can wait: a second click in the same turn finds it false.
    if (!m_liberado)
        co_return;
    m_liberado = false;
    const QString quantity = quantidade();
    if (quantity.contains(QLatin1Char(','))) {
        reject(QStringLiteral("Favor utilizar ' . '"));
        co_return;
    }
    if (decimal::numberOr0(quantity) < 0.001) {
        reject(QStringLiteral("A quantidade do produto não pode ser menor que 0.001"));
        co_return;
    }
    if (decimal::numberOr0(m_produto.vlrPrecoReal.toString()) <= 0) {
        reject(QStringLiteral("Produto com o valor igual ou menor a 0 não pode ser inserido na comanda."));
        co_return;
    }
    co_await addProdf(m_produto, QString::number(LocalCmd::numComanda));
}

QCoro::Task<> AddProdFlow::addProdf(Prods product, QString numComanda)
{
    QPointer<AddProdFlow> self = this;
    const QString quantity = quantidade();
    if (wholeNumberOr0(numComanda) < 1) {
        reject(QStringLiteral("Comanda inválida. Selecione uma comanda."));
        co_return;
    }
    if (product.flgUnidadeVenda == QLatin1String("UN") && quantity.contains(QLatin1Char('.'))) {
        reject(QStringLiteral("Produto vendido por unidade, favor verificar!"));
        co_return;
    }
    // A typed observation goes into the list once; a retry does not add it again.
    if (!m_obsController.text().isEmpty()) {
        m_obsAdicionadas << m_obsController.text();
        m_obsController.clear();
        emit mudou();
    }
    ComandaInsert insert;
    insert.numComanda = wholeNumberOr0(numComanda);
    insert.mesa = LocalCmd::mesa;
    insert.product = product;
    insert.quantidade = quantity;
    insert.observacoes = m_obsAdicionadas;
    const nlohmann::ordered_json body = insert.body();
    // A weighed item's label is made of the figures it goes out with.
    std::optional<EtiquetaItem> etiqueta;
    if (m_pesagem->pesando())
        etiqueta = this->etiqueta(body[1][0]);
    auto insercao = [body, numero = insert.numComanda, etiqueta, imprimir = m_etiquetas ? m_etiquetas() : ImprimirEtiqueta()] {
        return inserir(body, numero, etiqueta, imprimir);
    };
    const ComandaInsert::Outcome outcome = co_await platform::effect(std::move(insercao));
    if (!self)
        co_return;
    if (outcome.ok) {
        emit self->fecharPedido();
        co_return;
    }
    if (outcome.message)
        self->reject(QStringLiteral("Falha ao adicionar produto:") + *outcome.message + QStringLiteral("!"));
    else
        self->reject(QString::fromUtf8(kFalhaServidor));
}

EtiquetaItem AddProdFlow::etiqueta(const nlohmann::ordered_json &item) const
{
    // The figures the item went out with, read back from it.
    EtiquetaItem out;
    out.comanda = QString::fromStdString(item.value("NUM_COMANDA", std::string()));
    out.descricao = m_produto.descricao;
    out.pesoKg = decimal::numberOr0(QString::fromStdString(item.value("VLR_QTDE", std::string())));
    out.precoKg = decimal::numberOr0(m_produto.vlrPrecoReal.toString());
    QString tara = m_pesagem->taraTexto();
    tara.replace(QLatin1Char(','), QLatin1Char('.'));
    out.taraKg = decimal::numberOr0(tara);
    out.total = decimal::numberOr0(QString::fromStdString(item.value("VLR_TOTAL", std::string())));
    const auto obs = item.find("OBS");
    out.obs = obs != item.end() && obs->is_string() ? QString::fromStdString(obs->get<std::string>()) : QString();
    return out;
}

bool AddProdFlow::cancelar()
{
    // While an insert runs its line may still land: the screen stays until it is answered.
    if (!m_liberado)
        return false;
    OrderState::current().productCodesAgain();
    emit fecharPedido();
    return true;
}
