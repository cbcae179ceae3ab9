/*
 * Builds a large benchmark store from a base Seed. One Sequence generator is drawn from in a fixed
 * order: employees, category pictures, fingerprints, products with tares and linked barcodes,
 * comandas, and a final shuffle. Because of that order, the same arguments give the same store,
 * and reordering the steps or adding a draw changes everything generated after it. Names come from
 * fixed word tables, barcodes get an EAN-13 check digit, and prices and quantities are written as
 * strings.
 */
#include "largestore.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <utility>

namespace storesim {

namespace {

// A small deterministic generator, so the benchmark store is the same on every machine.
class Sequence
{
public:
    quint32 next()
    {
        // This is a linear congruential step that wraps modulo 2^32. The low 8 bits, which repeat
        // with short periods in such a generator, are dropped, so results lie below 2^24.
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }
    // bound must be positive, because zero would divide by zero. Results lie in [0, bound), and
    // each caller below guards against an empty range.
    int below(int bound) { return int(next() % quint32(bound)); }

private:
    quint32 m_state = 20251215u;
};

const std::array nomes = {"Arroz", "Feijão", "Macarrão", "Farinha", "Açúcar", "Café", "Biscoito", "Queijo",
                          "Presunto", "Salame", "Pão", "Bolo", "Torta", "Suco", "Refrigerante", "Água",
                          "Cerveja", "Linguiça", "Frango", "Carne", "Peixe", "Tomate", "Batata", "Cebola",
                          "Banana", "Maçã", "Laranja", "Uva", "Iogurte", "Manteiga"};
const std::array tipos = {"Especial", "Tradicional", "Integral", "Caseiro", "Premium", "Light", "Colonial",
                          "Temperado", "Fatiado", "Natural", "Defumado", "Artesanal"};

// Pads the body to 12 digits and weights them 1, 3, 1, 3 from the left. For body 1, the only
// nonzero digit is at index 11 with weight 3, so the sum is 3 and the check digit is (10 − 3) % 10
// = 7, giving "0000000000017". The outer % 10 turns a sum that is a multiple of 10 into check
// digit 0.
QString ean13(qint64 body12)
{
    QString digits = QStringLiteral("%1").arg(body12, 12, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += digits[i].digitValue() * (i % 2 == 0 ? 1 : 3);
    return digits + QString::number((10 - sum % 10) % 10);
}

std::string money(double value)
{
    // Two fixed decimals: 12.5 becomes "12.50".
    return QString::number(value, 'f', 2).toStdString();
}

// A category picture of its own per category, about the size of a shop's tile photo once saved
// for the screen (a few kilobytes of PNG): each one decodes on its own, as in a real store.
std::string categoryPicture(Sequence &random, int index)
{
    constexpr int side = 40;
    QImage image(side, side, QImage::Format_RGB32);
    // Hue steps 37 degrees per category and wraps at 360, so neighbouring categories differ in
    // colour. Saturation rises along the diagonal from 80 to 177, and value takes noise in [160,
    // 191], so every picture has its own pixels.
    const int hue = (index * 37) % 360;
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const QColor colour = QColor::fromHsv(hue, 80 + (x + y) * 100 / (2 * side), 160 + random.below(32));
            line[x] = colour.rgb();
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toBase64().toStdString();
}

// A fingerprint template as the readers store it: a few hundred bytes, in Base64.
std::string fingerprintTemplate(Sequence &random)
{
    // 384 random bytes become 512 Base64 characters (384 / 3 × 4).
    QByteArray bytes(384, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.next() & 0xff);
    return bytes.toBase64().toStdString();
}

const std::array secoes = {"PADARIA", "BEBIDAS", "FRIOS E LATICÍNIOS", "HORTIFRUTI", "AÇOUGUE", "MERCEARIA",
                           "CONGELADOS", "LIMPEZA", "HIGIENE", "DOCES", "SALGADOS", "LANCHES",
                           "PRATOS DO DIA", "SOBREMESAS", "CAFÉS", "SUCOS", "CERVEJAS", "VINHOS",
                           "PEIXARIA", "ROTISSERIA", "PIZZAS", "MASSAS", "GRÃOS", "TEMPEROS"};

} // namespace

Seed makeLargeStore(const Seed &base, int produtos, int comandas)
{
    constexpr int categoriasDaLoja = 200;
    constexpr int funcionariosDaLoja = 300;
    Seed seed;
    Sequence random;
    // The base's employees, then more made from them with codes, names and badges of their own.
    seed.funcionarios = base.funcionarios;
    // Starts after the base's own employees and cycles through them as templates. With an empty
    // base the loop does not run. A base of 300 or more is kept whole, not trimmed.
    for (int i = int(base.funcionarios.size()); i < funcionariosDaLoja && !base.funcionarios.empty(); ++i) {
        Json funcionario = base.funcionarios[size_t(i) % base.funcionarios.size()];
        // Codes continue from the index. With a base of 3, the first made employee is "4" and the
        // last is "300", and the badge is the same number padded to four digits, "0004".
        const std::string codigo = std::to_string(i + 1);
        funcionario["COD_FUNC"] = codigo;
        funcionario["CODIGO"] = codigo;
        funcionario["NOME"] = QStringLiteral("%1 %2").arg(QString::fromUtf8(nomes[size_t(i) % nomes.size()]).toUpper()).arg(i + 1).toStdString();
        funcionario["CODIGO_BARRAS"] = QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')).toStdString();
        seed.funcionarios.push_back(std::move(funcionario));
    }
    seed.categorias = Json::array();
    for (int i = 0; i < categoriasDaLoja; ++i) {
        Json categoria = Json::object();
        const std::string secao = secoes[size_t(i) % secoes.size()];
        categoria["COD_CATEGORIA"] = std::to_string(i + 1);
        // The first 24 categories take the section name alone. Later ones add a round number:
        // index 25 gives secoes[1] plus " 2", that is "BEBIDAS 2".
        categoria["DESCRICAO"] = i < int(secoes.size()) ? secao : secao + " " + std::to_string(i / int(secoes.size()) + 1);
        categoria["ORDEM"] = std::to_string(i + 1);
        categoria["CHK_ATIVO"] = "T";
        categoria["IMAGEM_BASE64"] = categoryPicture(random, i);
        seed.categorias.push_back(std::move(categoria));
    }
    // One enrolled finger per employee.
    seed.digitais = Json::array();
    // Runs over seed.funcionarios, so generated employees get a template too. Templates are drawn
    // in list order.
    for (const Json &funcionario : seed.funcionarios) {
        Json digital = Json::object();
        digital["COD_FUN"] = funcionario.value("COD_FUNC", std::string("0"));
        digital["TEMPLATE"] = fingerprintTemplate(random);
        seed.digitais.push_back(std::move(digital));
    }
    seed.observacoes = base.observacoes;
    seed.configuracao = base.configuracao;
    seed.configMobile = base.configMobile;

    const int categorias = int(seed.categorias.size());
    seed.produtos.reserve(size_t(produtos));
    for (int code = 1; code <= produtos; ++code) {
        const bool porQuilo = random.below(5) == 0;
        // With no categories, products get an empty category code and description instead of
        // drawing from an empty range.
        const int categoria = categorias > 0 ? random.below(categorias) : -1;
        const int departamento = 1 + random.below(6);
        Json row = Json::object();
        row["cod_prod"] = std::to_string(code);
        row["descricao"] = QStringLiteral("%1 %2 %3")
                               .arg(QString::fromUtf8(nomes[size_t(random.below(int(nomes.size())))]),
                                    QString::fromUtf8(tipos[size_t(random.below(int(tipos.size())))]))
                               .arg(code)
                               .toStdString();
        row["flg_unidade_venda"] = porQuilo ? "KG" : "UN";
        // Prices run from 1.00 to 150.99, because below(15000) adds 0 to 14999 cents to 1.0.
        row["vlr_preco_real"] = money(1.0 + random.below(15000) / 100.0);
        row["codigo_barras"] = ean13(789000000000LL + code).toStdString();
        row["cod_categoria"] = categoria >= 0 ? seed.categorias[size_t(categoria)].value("COD_CATEGORIA", std::string()) : std::string();
        row["cod_depart"] = std::to_string(departamento);
        // The sub-department derives from the department: department 3 gives 31, 32 or 33.
        row["cod_subdepart"] = std::to_string(departamento * 10 + random.below(3) + 1);
        row["cat_descricao"] = categoria >= 0 ? seed.categorias[size_t(categoria)].value("DESCRICAO", std::string()) : std::string();
        // Half the products sold by weight have a tare: about 5,000.
        if (porQuilo && random.below(2) == 0) {
            Json tara = Json::object();
            tara["cod_prod"] = std::to_string(code);
            // Tares run from 0.005 to 0.030 in steps of 0.005, written with three decimals.
            tara["vlr_tara"] = QString::number(0.005 * (1 + random.below(6)), 'f', 3).toStdString();
            seed.taras.push_back(std::move(tara));
        }
        // Two products in five have a second barcode: 20,000 linked barcodes.
        if (code % 5 < 2) {
            Json barra = Json::object();
            barra["CODIGO_BARRAS"] = ean13(780000000000LL + code).toStdString();
            barra["COD_PROD"] = std::to_string(code);
            seed.barrasVinculadas.push_back(std::move(barra));
        }
        // The int is 1 for about one product in twenty, otherwise 0 or 4 with even odds. The
        // second draw happens only when the first is nonzero.
        seed.produtos.push_back({random.below(20) == 0 ? 1 : (random.below(2) ? 0 : 4), std::move(row)});
    }

    // AUTONUM counts across all comandas from 1, so every item number in the store is distinct.
    qint64 autonum = 1;
    for (int numero = 1; numero <= comandas; ++numero) {
        // Documents are offset by 100000, so comanda 1 has document "100001".
        const std::string documento = std::to_string(100000 + numero);
        const std::string mesa = std::to_string(random.below(40));
        const std::string hora = QStringLiteral("%1:%2:%3")
                                     .arg(8 + random.below(12), 2, 10, QLatin1Char('0'))
                                     .arg(random.below(60), 2, 10, QLatin1Char('0'))
                                     .arg(random.below(60), 2, 10, QLatin1Char('0'))
                                     .toStdString();
        Json itens = Json::array();
        const int quantos = 1 + random.below(8);
        // Items are drawn before the final shuffle, while products are still in code order.
        for (int i = 0; i < quantos && !seed.produtos.empty(); ++i) {
            const Json &produto = seed.produtos[size_t(random.below(int(seed.produtos.size())))].row;
            const bool porQuilo = produto["flg_unidade_venda"] == "KG";
            const double preco = QString::fromStdString(produto["vlr_preco_real"].get<std::string>()).toDouble();
            // Weighed items get 0.050 to 1.549 kg, and unit items get 1 to 4.
            const double qtde = porQuilo ? (50 + random.below(1500)) / 1000.0 : double(1 + random.below(4));
            Json item = Json::object();
            item["COD_PROD"] = produto["cod_prod"];
            item["DESCRICAO"] = produto["descricao"];
            item["FLG_UNIDADE_VENDA"] = produto["flg_unidade_venda"];
            item["VLR_PRECO"] = produto["vlr_preco_real"];
            item["AUTONUM"] = std::to_string(autonum++);
            item["VLR_QTDE"] = porQuilo ? QString::number(qtde, 'f', 3).toStdString() : std::to_string(int(qtde));
            item["DOCUMENTO"] = documento;
            item["NUM_COMANDA"] = std::to_string(numero);
            item["DATA"] = "15/12/2025";
            item["HORA"] = hora;
            item["VLR_PRECO_CMD"] = produto["vlr_preco_real"];
            item["ACRESCIMO"] = "";
            item["MESA"] = mesa;
            item["CRE"] = "F";
            item["OBS"] = "";
            item["STS_IMP_ITENS"] = "S";
            // The total is computed from the parsed price and the quantity: 12.50 × 3 gives
            // "37.50".
            item["VLR_TOTAL"] = money(preco * qtde);
            item["COD_VEND"] = "0";
            itens.push_back(std::move(item));
        }
        Json comanda = Json::object();
        comanda["DOCUMENTO"] = documento;
        comanda["NUM_COMANDA"] = std::to_string(numero);
        comanda["DATA"] = "15/12/2025";
        comanda["HORA"] = hora;
        comanda["MESA"] = mesa;
        comanda["CONTATO"] = "";
        comanda["itens"] = std::move(itens);
        seed.comandas.push_back(std::move(comanda));
    }
    // A store answers its products in the order they were registered and edited, not by code.
    for (std::size_t i = seed.produtos.size(); i > 1; --i)
        std::swap(seed.produtos[i - 1], seed.produtos[std::size_t(random.below(int(i)))]);
    return seed;
}

} // namespace storesim
