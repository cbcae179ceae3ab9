#pragma once

#include "seed.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace storesim {

// An open comanda of the store: its header and its items, each item held as the row the
// store answers for it.
struct OpenComanda
{
    QString documento;
    int numero = 0;
    QString data;
    QString hora;
    QString mesa = QStringLiteral("0");
    QString contato;
    std::vector<Json> itens;
};

// One kitchen print the store was asked for.
struct KitchenPrint
{
    QString comanda;
    QString lista;
    QStringList autonums; // the items it printed
    QString resposta;     // the first element of the answer's "result"
    qint64 receivedMs = 0;
};

// The outcome of a write: empty on success, the store's message otherwise.
using WriteOutcome = QString;

// The store's data in memory, as the seed left it and the writes changed it. Knows nothing of
// HTTP: the handlers translate requests into these calls.
class StoreState
{
    Q_DISABLE_COPY_MOVE(StoreState)
public:
    explicit StoreState(Seed seed);

    const Seed &seed() const { return m_seed; }
    void reset();

    // Reads, as the lists of rows the store answers.
    Json produtos(const std::vector<int> *tipos) const;
    Json comandasAbertas(const std::pair<int, int> *faixa) const;
    Json itensDaComanda(int numero) const;
    Json login(const Json &body) const;
    const Json &listasImpressao() const { return m_listasImpressao; }
    const Json &impressoras() const { return m_impressoras; }
    const Json &roteamento() const { return m_roteamento; }
    // A DpListImp row per department for list and printer codes (digits).
    Json departamentosDaLista(const QString &lista, const QString &impressora) const;
    Json subdepartamentos(const QString &depart) const;
    // The active subdepartment rows of list, department and printer.
    Json itensDaLista(const QString &lista, const QString &depart, const QString &impressora) const;

    // Writes. Each gives "" when done, or the message the store answers.
    WriteOutcome inserir(const Json &header, const Json &itens, const QDateTime &now);
    WriteOutcome cancelarItem(const QString &autonum);
    WriteOutcome cancelarComanda(const QString &documento);
    WriteOutcome acrescimo(const QString &documento, const QString &percentual);
    WriteOutcome trocarMesa(const QString &documento, const QString &mesa);
    WriteOutcome imprimirCozinha(const QString &comanda, const QString &lista, qint64 receivedMs);
    // Adds each row (DESCRICAO and CHK_ATIVO) as a new print list under the next free COD_LISTA.
    WriteOutcome inserirListas(const Json &rows);
    // NFC tag links: every row, or those of one comanda number.
    Json cmdRfid(const QString *numComanda) const;
    // A new-link row takes the place of the row with its id, or is added; "" when done.
    void storeCmdRfid(const Json &row);
    // Sets serial_nfc of the row with `id`; false when there is none.
    bool updateCmdRfid(qint64 id, const Json &serialNfc);
    // Registrations (DESCRICAO, PORTA_IMPRESSAO) and edits (COD_IMP and the seven others); every
    // edit's printer must exist, else nothing changes. The rows are checked for shape by the caller.
    WriteOutcome gravarImpressoras(const Json &rows);
    // Sets or adds the routing row of each row's codes; a code the store lacks changes nothing.
    WriteOutcome gravarRoteamento(const Json &rows);

    // The catalogue writes. Each applies its rows in order and stops at the first it cannot
    // apply, keeping the rows before it; `failAtRow` (1-based) fails that row on purpose.
    // Categories: rows without COD_CATEGORIA are new, the others change that category.
    WriteOutcome gravarCategorias(const Json &rows, std::optional<int> failAtRow);
    // {COD_PROD, COD_CATEGORIA}: moves the product (matched by numeric value) into the category,
    // or out of every category when COD_CATEGORIA is "".
    WriteOutcome vincularProdutos(const Json &rows, std::optional<int> failAtRow);
    // Adds {OBSERVACAO, ID_DEPARTAMENTO} rows when `adicionar`, else sets {COD_OBS, CHK_ATIVO}.
    WriteOutcome gravarObservacoes(const Json &rows, bool adicionar, std::optional<int> failAtRow);

    const Json &categorias() const { return m_categorias; }
    const Json &observacoes() const { return m_observacoes; }

    const std::vector<KitchenPrint> &kitchenPrints() const { return m_kitchenPrints; }
    const std::vector<OpenComanda> &comandas() const { return m_comandas; }

private:
    OpenComanda *findByNumero(int numero);
    OpenComanda *findByDocumento(const QString &documento);
    const Json *findProduto(const QString &codProd) const;

    Seed m_seed;
    // The catalogue tables the settings screens change; reset() copies them from the seed.
    Json m_categorias = Json::array();
    std::vector<SeedProduct> m_produtos;
    Json m_observacoes = Json::array();
    std::vector<OpenComanda> m_comandas;
    std::vector<KitchenPrint> m_kitchenPrints;
    Json m_listasImpressao = Json::array();
    Json m_cmdRfid = Json::array();
    Json m_impressoras = Json::array();
    Json m_roteamento = Json::array();
    qint64 m_nextDocumento = 1;
    qint64 m_nextAutonum = 1;
};

// Text of a JSON scalar as the store keeps it: strings as they are, numbers in decimal,
// null and anything else as "".
QString textOf(const Json &value);

} // namespace storesim
