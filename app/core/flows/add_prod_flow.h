#pragma once
// Adding one product to the open comanda, without widgets: the product the screen opened with, its
// quantity (stepped with plus and minus, preset by a scanned scale label, or weighed), the kitchen
// observations, and Confirm, which checks the entry in its fixed order and posts the item with its
// comanda header. The add-product screen shows it and redraws on `mudou`; it knows its screen only
// as a ScreenContext (still shown? put a title dialog over it).
//
// Confirm runs once at a time (`liberado`): every refusal and every failed insert frees it again;
// a successful insert keeps it taken and asks the screen to close.
//
// The checks are the screen's; the insert is the comanda's. Once posted, it runs to its answer
// whatever the user taps meanwhile ("Início" included), and so do what a success brings outside
// the screen (the item count, the label of a weighed item) and the read of the comanda that
// tells, when no answer came, whether the line landed. Only the screen's part of the answer (the
// close, a refusal's dialog) is dropped when the screen has gone.

#include "ball/pesagem_produto.h"
#include "mapClass/pre_obs.h"
#include "mapClass/prods.h"
#include "platform/context.h"
#include "platform/text_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

// What the scale terminal's label of a weighed item is made of.
struct EtiquetaItem
{
    QString comanda;
    QString descricao;
    double pesoKg = 0;
    double precoKg = 0;
    double taraKg = 0;
    double total = 0;
    QString obs;
};

class AddProdFlow : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddProdFlow)

public:
    // `quantidade` is the quantity text the keypad types into; `mostrada` says whether the screen
    // is shown and in front (the weighing pauses otherwise); `tela` is the screen for its dialogs.
    AddProdFlow(Prods produto, platform::TextController &quantidade, std::function<bool()> mostrada,
                std::shared_ptr<platform::ScreenContext> tela, QObject *parent = nullptr);

    // Where this product's quantity is read; the keypad's text unless set. A screen that sits
    // under another add-product screen keeps its own quantity apart from the keypad.
    void setLeitorQuantidade(std::function<QString()> ler) { m_lerQuantidade = std::move(ler); }

    // Prints the label of a weighed item and shows its message; it must outlive the screen.
    using ImprimirEtiqueta = std::function<void(const EtiquetaItem &etiqueta)>;
    // Gives the label printer for an insert that starts now (what it finds now, such as the
    // window's message bar, serves the label after the screen closed). None: no labels.
    void setEtiquetas(std::function<ImprimirEtiqueta()> paraInsercao) { m_etiquetas = std::move(paraInsercao); }
    QString quantidade() const;

    const Prods &produto() const { return m_produto; }
    const RecordList<Pre_obs> &obsDepartamento() const { return m_obsDepartamento; }
    const QStringList &obsAdicionadas() const { return m_obsAdicionadas; }
    platform::TextController &obsController() { return m_obsController; }
    bool liberado() const { return m_liberado; }
    PesagemProduto &pesagem() { return *m_pesagem; }
    const PesagemProduto &pesagem() const { return *m_pesagem; }

    // Opening: the quantity starts at "1", or at a scanned scale label's quantity (used once, and
    // then nothing is weighed); otherwise the weighing starts when a scale weighs this product.
    void abrir();
    // The observation presets of the product's department, in the server's order; dropped when
    // the screen is gone by the time they come. A failure leaves none.
    QCoro::Task<> loadPresets();

    // Plus and minus on the quantity read as a number, written as a whole number; a text that is
    // not a number stays. Minus stops at 1.
    void plus();
    void minus();
    // A preset's text, unless it is already added ("Essa observação já foi adicionada.").
    void addPreset(int row);
    // The typed text as it stands, then the field is emptied.
    void addTyped();
    void removeAdded(int row);

    // Confirm: the checks in their order, then the insert. Nothing while Confirm is off (a weight
    // not yet stable) or while a confirmation runs.
    QCoro::Task<> confirmar();
    // Cancel: the keypad types product codes again and the screen may close; refused (false)
    // while an insert runs, since its line may still land.
    bool cancelar();

    static constexpr const char *kFalhaServidor = "Falha ao adicionar produto, verifique o servidor!";

signals:
    // Something the screen shows changed.
    void mudou();
    void presetsLoaded();
    // A confirmation ended without closing the screen.
    void confirmEnded();
    // The item is on the comanda, or Cancel: the screen closes.
    void fecharPedido();

private:
    QCoro::Task<> addProdf(Prods product, QString numComanda);
    void reject(const QString &message);
    EtiquetaItem etiqueta(const nlohmann::ordered_json &item) const;

    Prods m_produto;
    platform::TextController &m_quantidade;
    std::function<QString()> m_lerQuantidade;
    std::function<ImprimirEtiqueta()> m_etiquetas;
    std::shared_ptr<platform::ScreenContext> m_tela;
    PesagemProduto *m_pesagem = nullptr;
    RecordList<Pre_obs> m_obsDepartamento;
    QStringList m_obsAdicionadas;
    platform::TextController m_obsController;
    bool m_liberado = true;
};
