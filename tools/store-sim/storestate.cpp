/*
 * Keeps the simulated store's data in memory and turns each read or write into rows of the store's
 * JSON shape. reset() copies the seed's tables and rebuilds the open comandas from the seed
 * headers, deriving the next DOCUMENTO and AUTONUM from the highest values seen, so later inserts
 * never reuse a seeded number. Reads build fresh arrays and take optional filters by pointer,
 * where null means no filter. Writes answer an empty QString on success or the store's message.
 * textOf reduces every scalar to text, so fields stored as strings or numbers compare alike.
 */
#include "storestate.h"

#include <algorithm>

namespace storesim {

namespace {

// The message imprimirCozinha both returns and records when no item was pending or the comanda
// number names no open comanda.
const QString nadaAImprimir =
    QStringLiteral("Erro ao imprimir cozinha: Nenhum item a imprimir neste documento.");

// Items the kitchen has not printed yet: "N" marks an item that is never to be printed,
// "S" one already printed.
bool pendenteDeImpressao(const Json &item)
{
    // A missing or null status becomes "", so an item without STS_IMP_ITENS counts as pending, as
    // does the "P" that inserir writes.
    const QString status = textOf(item.value("STS_IMP_ITENS", Json()));
    return status != QLatin1String("N") && status != QLatin1String("S");
}

// Empty or unparseable text counts as 0, so a bad VLR_TOTAL adds nothing to a sum instead of
// failing it.
double numberOf(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0.0;
}

std::string str(const QString &text)
{
    return text.toStdString();
}

// Trims first, so " 12" gives 12; a JSON integer 12 arrives as "12", while 12.5 arrives as "12.5"
// and sets *ok to false.
int integerOf(const Json &value, bool *ok)
{
    const QString text = textOf(value).trimmed();
    return text.toInt(ok);
}

// Two decimals, rounded: 14.5 gives "14.50", 3.456 gives "3.46".
QString money(double value)
{
    return QString::number(value, 'f', 2);
}

// A text field of an employee row, or the login answer's default when the row has none.
std::string loginField(const Json &func, const char *key, const char *fallback)
{
    // Only string values are taken; a numeric COD_FUNC such as 5 still yields the default "0".
    const auto it = func.find(key);
    if (it != func.end() && it->is_string())
        return it->get<std::string>();
    return fallback;
}

Json loginRow(const Json &func)
{
    // Thirteen permission flags, each "F" when the employee row lacks a string value for it.
    static const std::pair<const char *, const char *> flags[] = {
        {"CHK_EXCLUIR_ITEM", "F"}, {"CHK_EXCLUIR_NOTA", "F"}, {"CHK_CAIXA", "F"},
        {"CHK_LIMITE_CLIENTE", "F"}, {"CHK_PRECO_PRODUTO", "F"}, {"CHK_EXCLUIR_REGISTROS", "F"},
        {"CHK_SANGRIAS", "F"}, {"CHK_ROT_FISCAIS", "F"}, {"CHK_DESCONTOS", "F"},
        {"CHK_FISCAL", "F"}, {"CHK_VENDAS", "F"}, {"ACESSOVESM", "F"}, {"CHK_RESTRICAO", "F"},
    };
    Json row = Json::object();
    row["cod_func"] = loginField(func, "COD_FUNC", "0");
    row["nome"] = loginField(func, "NOME", "");
    row["ID_SENHA"] = loginField(func, "ID_SENHA", "0");
    row["COD_LOJA"] = loginField(func, "COD_LOJA", "1");
    row["CODIGO"] = loginField(func, "CODIGO", "-1");
    row["COD_AUTORIZACAO"] = loginField(func, "COD_AUTORIZACAO", "11");
    row["SENHA"] = loginField(func, "SENHA", "");
    row["FLG_ORIGEM"] = loginField(func, "FLG_ORIGEM", "");
    for (const auto &[key, fallback] : flags)
        row[key] = loginField(func, key, fallback);
    return row;
}

// Only an explicit "F" deactivates; a row without CHK_ATIVO counts as active.
bool ativo(const Json &func)
{
    return textOf(func.value("CHK_ATIVO", Json())) != QLatin1String("F");
}

Json comandaRow(const OpenComanda &comanda)
{
    // Sums the items' VLR_TOTAL: "10.5" and "4" give VLR_TOTAL "14.50"; QtdeItens counts item
    // rows, not quantities.
    double total = 0.0;
    for (const Json &item : comanda.itens)
        total += numberOf(textOf(item.value("VLR_TOTAL", Json())));
    Json row = Json::object();
    row["DOCUMENTO"] = str(comanda.documento);
    row["NUM_COMANDA"] = std::to_string(comanda.numero);
    row["DATA"] = str(comanda.data);
    row["HORA"] = str(comanda.hora);
    row["QtdeItens"] = std::to_string(comanda.itens.size());
    row["VLR_TOTAL"] = str(money(total));
    row["MESA"] = str(comanda.mesa);
    row["CONTATO"] = str(comanda.contato);
    return row;
}

} // namespace

// Integers print through qint64 (7 gives "7"), other numbers through dump (2.5 gives "2.5");
// booleans, objects, arrays and null give "".
QString textOf(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_number())
        return QString::fromStdString(value.dump());
    return {};
}

StoreState::StoreState(Seed seed)
    : m_seed(std::move(seed))
{
    reset();
}

// Drops every comanda and recorded kitchen print and restores the writable tables from the seed,
// so a test starts from the same state each time.
void StoreState::reset()
{
    m_comandas.clear();
    m_kitchenPrints.clear();
    m_listasImpressao = m_seed.listasImpressao;
    m_cmdRfid = m_seed.cmdRfid;
    m_impressoras = m_seed.impressoras;
    m_roteamento = m_seed.roteamentoImpressao;
    m_categorias = m_seed.categorias;
    m_produtos = m_seed.produtos;
    m_observacoes = m_seed.observacoes;
    m_nextDocumento = 1;
    m_nextAutonum = 1;
    for (const Json &header : m_seed.comandas) {
        OpenComanda comanda;
        comanda.documento = textOf(header.value("DOCUMENTO", Json()));
        comanda.numero = textOf(header.value("NUM_COMANDA", Json())).toInt();
        comanda.data = textOf(header.value("DATA", Json()));
        comanda.hora = textOf(header.value("HORA", Json()));
        // The "0" default applies only when MESA is absent; a MESA present as null becomes "".
        comanda.mesa = textOf(header.value("MESA", Json("0")));
        comanda.contato = textOf(header.value("CONTATO", Json("")));
        // Each item is a copy, so the rewrites below leave the seed untouched.
        for (Json item : header.value("itens", Json::array())) {
            // The header is the one truth for the fields an item repeats.
            item["DOCUMENTO"] = str(comanda.documento);
            item["NUM_COMANDA"] = std::to_string(comanda.numero);
            item["MESA"] = str(comanda.mesa);
            // Seed items with AUTONUM 7 and 12 make the next AUTONUM 13; a non-numeric AUTONUM
            // parses as 0 and leaves the counter as it was.
            m_nextAutonum = std::max(m_nextAutonum, textOf(item.value("AUTONUM", Json())).toLongLong() + 1);
            comanda.itens.push_back(std::move(item));
        }
        // Seed documents "3" and "8" make the next DOCUMENTO 9.
        m_nextDocumento = std::max(m_nextDocumento, comanda.documento.toLongLong() + 1);
        m_comandas.push_back(std::move(comanda));
    }
}

Json StoreState::produtos(const std::vector<int> *tipos) const
{
    Json rows = Json::array();
    for (const SeedProduct &product : m_produtos) {
        // A null list returns every product; an empty list returns none.
        if (!tipos || std::find(tipos->begin(), tipos->end(), product.tipo) != tipos->end())
            rows.push_back(product.row);
    }
    return rows;
}

Json StoreState::comandasAbertas(const std::pair<int, int> *faixa) const
{
    Json rows = Json::array();
    for (const OpenComanda &comanda : m_comandas) {
        // Both ends are inclusive: {10, 20} keeps comandas 10 and 20.
        if (!faixa || (comanda.numero >= faixa->first && comanda.numero <= faixa->second))
            rows.push_back(comandaRow(comanda));
    }
    return rows;
}

// An unknown number gives the same empty array as an open comanda with no items.
Json StoreState::itensDaComanda(int numero) const
{
    for (const OpenComanda &comanda : m_comandas) {
        if (comanda.numero == numero) {
            Json rows = Json::array();
            for (const Json &item : comanda.itens)
                rows.push_back(item);
            return rows;
        }
    }
    return Json::array();
}

// Null when the body is not an object or carries neither credential form; an empty array when
// nothing matches; one row for the first active match. A barcode, when present, wins over cod_func
// and senha.
Json StoreState::login(const Json &body) const
{
    if (!body.is_object())
        return nullptr;
    Json rows = Json::array();
    if (body.contains("codigo_barras")) {
        const QString codigo = textOf(body.at("codigo_barras")).trimmed();
        // A blank barcode never matches, even an employee with an empty CODIGO_BARRAS.
        if (codigo.isEmpty())
            return rows;
        for (const Json &func : m_seed.funcionarios) {
            if (ativo(func) && textOf(func.value("CODIGO_BARRAS", Json())) == codigo) {
                rows.push_back(loginRow(func));
                break;
            }
        }
        return rows;
    }
    if (body.contains("cod_func") && body.contains("senha")) {
        bool ok = false;
        const int codigo = integerOf(body.at("cod_func"), &ok);
        const QString senha = textOf(body.at("senha"));
        // cod_func "007" parses as 7 and so matches COD_FUNC "7"; the password is compared
        // exactly, untrimmed.
        if (!ok || senha.isEmpty())
            return rows;
        for (const Json &func : m_seed.funcionarios) {
            bool funcOk = false;
            const int funcCodigo = integerOf(func.value("COD_FUNC", Json()), &funcOk);
            if (funcOk && funcCodigo == codigo && ativo(func)
                && textOf(func.value("SENHA", Json())) == senha) {
                rows.push_back(loginRow(func));
                break;
            }
        }
        return rows;
    }
    return nullptr;
}

WriteOutcome StoreState::inserir(const Json &header, const Json &itens, const QDateTime &now)
{
    bool ok = false;
    const int numero = integerOf(header.value("NUM_COMANDA", Json()), &ok);
    // Zero, negative or non-numeric NUM_COMANDA fails before anything is read or changed.
    if (!ok || numero < 1)
        return QStringLiteral("Comanda inválida.");

    // Check every item before touching anything, so a bad item leaves the comanda as it was.
    std::vector<const Json *> produtos;
    for (const Json &item : itens) {
        const QString codProd = textOf(item.value("COD_PROD", Json()));
        // Matches only seed products whose cod_prod is a string; see findProduto.
        const Json *produto = findProduto(codProd);
        if (!produto)
            return QStringLiteral("Produto não encontrado: %1").arg(codProd);
        if (textOf(item.value("VLR_QTDE", Json())).isEmpty())
            return QStringLiteral("Quantidade não informada.");
        produtos.push_back(produto);
    }

    // A missing or malformed DATA falls back to `now`; the same holds per item below.
    QDateTime quando = QDateTime::fromString(textOf(header.value("DATA", Json())), QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    if (!quando.isValid())
        quando = now;

    // An open comanda with this number receives the items, and the request's MESA, CONTATO and
    // DATA are then ignored; only a new comanda takes the next DOCUMENTO.
    OpenComanda *comanda = findByNumero(numero);
    if (!comanda) {
        OpenComanda nova;
        nova.documento = QString::number(m_nextDocumento++);
        nova.numero = numero;
        nova.data = quando.toString(QStringLiteral("dd/MM/yyyy"));
        nova.hora = quando.toString(QStringLiteral("HH:mm:ss"));
        const QString mesa = textOf(header.value("MESA", Json()));
        nova.mesa = mesa.isEmpty() ? QStringLiteral("0") : mesa;
        nova.contato = textOf(header.value("CONTATO", Json()));
        m_comandas.push_back(std::move(nova));
        // The pointer stays valid because m_comandas gets no other push_back before the function
        // returns.
        comanda = &m_comandas.back();
    }

    for (size_t i = 0; i < itens.size(); ++i) {
        const Json &item = itens[i];
        const Json &produto = *produtos[i];
        QDateTime quandoItem = QDateTime::fromString(textOf(item.value("DATA", Json())), QStringLiteral("dd-MM-yyyy HH:mm:ss"));
        if (!quandoItem.isValid())
            quandoItem = now;
        const QString preco = textOf(item.value("VLR_PRECO", Json()));
        const QString sts = textOf(item.value("STS_IMP_ITENS", Json()));
        Json row = Json::object();
        row["COD_PROD"] = str(textOf(item.value("COD_PROD", Json())));
        row["DESCRICAO"] = str(textOf(produto.value("descricao", Json())));
        row["FLG_UNIDADE_VENDA"] = str(textOf(produto.value("flg_unidade_venda", Json())));
        row["VLR_PRECO"] = str(preco);
        // AUTONUM always comes from the counter; any AUTONUM in the request is ignored.
        row["AUTONUM"] = std::to_string(m_nextAutonum++);
        row["VLR_QTDE"] = str(textOf(item.value("VLR_QTDE", Json())));
        row["DOCUMENTO"] = str(comanda->documento);
        row["NUM_COMANDA"] = std::to_string(comanda->numero);
        row["DATA"] = str(quandoItem.toString(QStringLiteral("dd/MM/yyyy")));
        row["HORA"] = str(quandoItem.toString(QStringLiteral("HH:mm:ss")));
        row["VLR_PRECO_CMD"] = str(preco);
        row["ACRESCIMO"] = str(textOf(item.value("ACRESCIMO", Json())));
        row["MESA"] = str(comanda->mesa);
        row["CRE"] = "F";
        row["OBS"] = str(textOf(item.value("OBS", Json())));
        // Only "N" survives; any other status, or none, becomes "P", which pendenteDeImpressao
        // treats as pending.
        row["STS_IMP_ITENS"] = sts == QLatin1String("N") ? "N" : "P";
        // VLR_TOTAL is taken as sent, not computed from price and quantity.
        row["VLR_TOTAL"] = str(textOf(item.value("VLR_TOTAL", Json())));
        row["COD_VEND"] = str(textOf(item.value("COD_VEND", Json(0))));
        comanda->itens.push_back(std::move(row));
    }
    return {};
}

// Searches every comanda and removes the first item whose AUTONUM matches; the comanda stays open
// even when emptied.
WriteOutcome StoreState::cancelarItem(const QString &autonum)
{
    for (OpenComanda &comanda : m_comandas) {
        auto it = std::find_if(comanda.itens.begin(), comanda.itens.end(), [&](const Json &item) {
            return textOf(item.value("AUTONUM", Json())) == autonum;
        });
        if (it != comanda.itens.end()) {
            comanda.itens.erase(it);
            return {};
        }
    }
    return QStringLiteral("Item não encontrado.");
}

// Matches by DOCUMENTO, not by the comanda number, and removes the comanda with all its items.
WriteOutcome StoreState::cancelarComanda(const QString &documento)
{
    auto it = std::find_if(m_comandas.begin(), m_comandas.end(), [&](const OpenComanda &comanda) {
        return comanda.documento == documento;
    });
    if (it == m_comandas.end())
        return QStringLiteral("Documento não encontrado.");
    m_comandas.erase(it);
    return {};
}

WriteOutcome StoreState::acrescimo(const QString &documento, const QString &percentual)
{
    OpenComanda *comanda = findByDocumento(documento);
    if (!comanda)
        return QStringLiteral("Documento não encontrado.");
    bool ok = false;
    // Trimmed before parsing, so " 10 " is accepted; a negative value or text fails without
    // changing any item.
    const double percent = percentual.trimmed().toDouble(&ok);
    if (!ok || percent < 0)
        return QStringLiteral("Acréscimo inválido.");
    // The fee is kept per line, as a share of each line's total; no fee leaves the line empty.
    for (Json &item : comanda->itens) {
        // With 10 percent, an item total "25.00" gets ACRESCIMO "2.50"; zero empties every line's
        // fee.
        const double total = numberOf(textOf(item.value("VLR_TOTAL", Json())));
        item["ACRESCIMO"] = percent > 0 ? str(money(total * percent / 100.0)) : std::string();
    }
    return {};
}

WriteOutcome StoreState::trocarMesa(const QString &documento, const QString &mesa)
{
    OpenComanda *comanda = findByDocumento(documento);
    if (!comanda)
        return QStringLiteral("Documento não encontrado.");
    bool ok = false;
    // "05" is stored as "5"; zero is accepted, negatives and text fail. The items' MESA follows so
    // header and rows agree.
    const int numero = mesa.trimmed().toInt(&ok);
    if (!ok || numero < 0)
        return QStringLiteral("Mesa inválida.");
    comanda->mesa = QString::number(numero);
    for (Json &item : comanda->itens)
        item["MESA"] = str(comanda->mesa);
    return {};
}

// The print is recorded even when the number is invalid or names no open comanda; then it lists no
// items.
WriteOutcome StoreState::imprimirCozinha(const QString &comanda, const QString &lista, qint64 receivedMs)
{
    KitchenPrint print;
    print.comanda = comanda;
    print.lista = lista;
    print.receivedMs = receivedMs;
    bool ok = false;
    const int numero = comanda.toInt(&ok);
    if (OpenComanda *open = ok ? findByNumero(numero) : nullptr) {
        for (Json &item : open->itens) {
            // Pending items are marked "S", so a second print of the same comanda finds nothing
            // and answers nadaAImprimir.
            if (pendenteDeImpressao(item)) {
                item["STS_IMP_ITENS"] = "S";
                print.autonums << textOf(item.value("AUTONUM", Json()));
            }
        }
    }
    // The recorded answer is the literal "777" when at least one item printed.
    print.resposta = print.autonums.isEmpty() ? nadaAImprimir : QStringLiteral("777");
    m_kitchenPrints.push_back(print);
    return print.autonums.isEmpty() ? nadaAImprimir : QString();
}

WriteOutcome StoreState::inserirListas(const Json &rows)
{
    // Existing lists 1 and 4 make the new rows 5, 6 and so on; with no lists the first is 1.
    qint64 next = 1;
    for (const Json &lista : m_listasImpressao)
        next = std::max(next, textOf(lista.value("COD_LISTA", Json())).toLongLong() + 1);
    for (const Json &row : rows) {
        Json lista = Json::object();
        lista["COD_LISTA"] = std::to_string(next++);
        lista["DESCRICAO"] = row["DESCRICAO"];
        lista["CHK_ATIVO"] = row["CHK_ATIVO"];
        m_listasImpressao.push_back(std::move(lista));
    }
    return {};
}

namespace {

QString field(const Json &row, const char *key)
{
    return textOf(row.value(key, Json()));
}

bool hasRowWith(const Json &rows, const char *key, const QString &value)
{
    return std::any_of(rows.begin(), rows.end(), [&](const Json &row) { return field(row, key) == value; });
}

// Stricter than ativo: a routing row counts only with CHK_ATIVO exactly "T", so a missing flag
// means inactive.
bool ativoT(const Json &row)
{
    return field(row, "CHK_ATIVO") == QLatin1String("T");
}

} // namespace

// Lists every seed department, routed or not, so a department without routing still gets a row
// with zero counts.
Json StoreState::departamentosDaLista(const QString &lista, const QString &impressora) const
{
    Json rows = Json::array();
    for (const Json &dep : m_seed.departamentos) {
        const QString cod = field(dep, "COD_DEPART");
        int subs = 0;
        for (const Json &sub : m_seed.subdepartamentos)
            subs += field(sub, "cod_depart") == cod;
        int roteados = 0;
        bool departamento = false;
        for (const Json &rota : m_roteamento) {
            if (field(rota, "COD_LISTA") != lista || field(rota, "COD_IMP") != impressora
                || field(rota, "COD_DEPART") != cod || !ativoT(rota))
                continue;
            // A routing row with COD_SUBDEPART routes one subdepartment; one without it routes the
            // whole department, reported as "1" however many such rows match.
            if (rota.contains("COD_SUBDEPART"))
                ++roteados;
            else
                departamento = true;
        }
        Json row = Json::object();
        row["COD_DEPART"] = str(cod);
        row["DESCRICAO"] = str(field(dep, "DESCRICAO"));
        row["COUNT_SUBDEPART"] = std::to_string(subs);
        row["COUNT_SUBDEPART_IMPRESSAO"] = std::to_string(roteados);
        row["COUNT_DEPART_IMPRESSAO"] = departamento ? "1" : "0";
        rows.push_back(std::move(row));
    }
    return rows;
}

Json StoreState::subdepartamentos(const QString &depart) const
{
    Json rows = Json::array();
    for (const Json &sub : m_seed.subdepartamentos) {
        // Returns the seed rows as they are, lowercase keys included.
        if (field(sub, "cod_depart") == depart)
            rows.push_back(sub);
    }
    return rows;
}

Json StoreState::itensDaLista(const QString &lista, const QString &depart, const QString &impressora) const
{
    Json rows = Json::array();
    for (const Json &rota : m_roteamento) {
        if (field(rota, "COD_LISTA") != lista || field(rota, "COD_DEPART") != depart
            || field(rota, "COD_IMP") != impressora || !ativoT(rota) || !rota.contains("COD_SUBDEPART"))
            continue;
        Json row = Json::object();
        row["COD_LISTA"] = rota["COD_LISTA"];
        row["COD_DEPART"] = rota["COD_DEPART"];
        row["COD_SUBDEPART"] = rota["COD_SUBDEPART"];
        row["COD_IMP"] = rota["COD_IMP"];
        rows.push_back(std::move(row));
    }
    return rows;
}

WriteOutcome StoreState::gravarImpressoras(const Json &rows)
{
    // A first pass checks every edit's COD_IMP before anything changes, so one unknown printer
    // rejects the whole batch.
    for (const Json &row : rows) {
        if (row.contains("COD_IMP") && !hasRowWith(m_impressoras, "COD_IMP", field(row, "COD_IMP")))
            return QStringLiteral("Impressora não encontrada");
    }
    // New printers number on from the highest COD_IMP, e.g. 2 and 5 give 6; their layout fields
    // start empty.
    qint64 next = 1;
    for (const Json &imp : m_impressoras)
        next = std::max(next, field(imp, "COD_IMP").toLongLong() + 1);
    static const char *const layout[] = {"COLUNAS", "ESP_RODAPE", "FONTE_NOME", "FONTE_TAMANHO", "FONTE_ESTILO"};
    for (const Json &row : rows) {
        if (!row.contains("COD_IMP")) {
            Json imp = Json::object();
            imp["COD_IMP"] = std::to_string(next++);
            imp["DESCRICAO"] = row["DESCRICAO"];
            imp["PORTA_IMPRESSAO"] = row["PORTA_IMPRESSAO"];
            for (const char *key : layout)
                imp[key] = "";
            m_impressoras.push_back(std::move(imp));
            continue;
        }
        for (Json &imp : m_impressoras) {
            if (field(imp, "COD_IMP") == field(row, "COD_IMP")) {
                // An edit copies every key of the row onto the printer, overwriting fields it
                // names and adding any it does not already have.
                for (const auto &[key, value] : row.items())
                    imp[key] = value;
            }
        }
    }
    return {};
}

WriteOutcome StoreState::gravarRoteamento(const Json &rows)
{
    for (const Json &row : rows) {
        const QString depart = field(row, "COD_DEPART");
        // A subdepartment must belong to the row's department in the seed; a row without
        // COD_SUBDEPART needs no such check.
        const bool subOk = !row.contains("COD_SUBDEPART")
                           || std::any_of(m_seed.subdepartamentos.begin(), m_seed.subdepartamentos.end(), [&](const Json &sub) {
                                  return field(sub, "cod_depart") == depart && field(sub, "cod_subdepart") == field(row, "COD_SUBDEPART");
                              });
        // Lists and printers are checked against the current tables, so ones added earlier by
        // writes count; departments come from the seed.
        if (!hasRowWith(m_listasImpressao, "COD_LISTA", field(row, "COD_LISTA"))
            || !hasRowWith(m_seed.departamentos, "COD_DEPART", depart)
            || !hasRowWith(m_impressoras, "COD_IMP", field(row, "COD_IMP")) || !subOk)
            return QStringLiteral("Cadastro não encontrado");
    }
    for (const Json &row : rows) {
        // Rows match only when the presence of COD_SUBDEPART agrees too, so a whole-department
        // route and a subdepartment route never replace each other.
        const auto same = [&](const Json &rota) {
            return field(rota, "COD_LISTA") == field(row, "COD_LISTA") && field(rota, "COD_DEPART") == field(row, "COD_DEPART")
                   && field(rota, "COD_IMP") == field(row, "COD_IMP")
                   && rota.contains("COD_SUBDEPART") == row.contains("COD_SUBDEPART")
                   && field(rota, "COD_SUBDEPART") == field(row, "COD_SUBDEPART");
        };
        auto it = std::find_if(m_roteamento.begin(), m_roteamento.end(), same);
        if (it != m_roteamento.end()) {
            (*it)["CHK_ATIVO"] = row["CHK_ATIVO"];
            continue;
        }
        Json rota = Json::object();
        rota["COD_LISTA"] = row["COD_LISTA"];
        rota["COD_DEPART"] = row["COD_DEPART"];
        if (row.contains("COD_SUBDEPART"))
            rota["COD_SUBDEPART"] = row["COD_SUBDEPART"];
        rota["COD_IMP"] = row["COD_IMP"];
        rota["CHK_ATIVO"] = row["CHK_ATIVO"];
        m_roteamento.push_back(std::move(rota));
    }
    return {};
}

// Gives the first comanda with the number; inserir reuses an open number, so its own comandas
// never share one.
OpenComanda *StoreState::findByNumero(int numero)
{
    for (OpenComanda &comanda : m_comandas) {
        if (comanda.numero == numero)
            return &comanda;
    }
    return nullptr;
}

OpenComanda *StoreState::findByDocumento(const QString &documento)
{
    for (OpenComanda &comanda : m_comandas) {
        if (comanda.documento == documento)
            return &comanda;
    }
    return nullptr;
}

const Json *StoreState::findProduto(const QString &codProd) const
{
    // Compared as text against string cod_prod values only; a numeric cod_prod never matches.
    const std::string code = codProd.toStdString();
    for (const SeedProduct &product : m_produtos) {
        const auto it = product.row.find("cod_prod");
        if (it != product.row.end() && it->is_string() && it->get_ref<const std::string &>() == code)
            return &product.row;
    }
    return nullptr;
}

Json StoreState::cmdRfid(const QString *numComanda) const
{
    // Null returns the whole table; otherwise num_comanda is compared as text, so 12 and "12"
    // match alike.
    if (!numComanda)
        return m_cmdRfid;
    Json rows = Json::array();
    for (const Json &row : m_cmdRfid) {
        if (textOf(row.value("num_comanda", Json())) == *numComanda)
            rows.push_back(row);
    }
    return rows;
}

void StoreState::storeCmdRfid(const Json &row)
{
    for (Json &existing : m_cmdRfid) {
        // Compared as JSON values: the string "5" does not match the number 5, and an unmatched
        // row is appended.
        if (existing.value("id", Json()) == row["id"]) {
            existing = row;
            return;
        }
    }
    m_cmdRfid.push_back(row);
}

bool StoreState::updateCmdRfid(qint64 id, const Json &serialNfc)
{
    for (Json &existing : m_cmdRfid) {
        const Json current = existing.value("id", Json());
        // Only integer ids match; the first match gets the new serial_nfc and the other fields
        // stay as they were.
        if (current.is_number_integer() && current.get<qint64>() == id) {
            existing["serial_nfc"] = serialNfc;
            return true;
        }
    }
    return false;
}

} // namespace storesim
