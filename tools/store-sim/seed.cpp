/*
 * Turns seed JSON into a Seed and back again. parseSeed first checks that the top level is an
 * object. It then copies each known table through takeRows, splits each product's type out of its
 * row, and checks the comandas' item lists. loadSeed only reads a file and hands its bytes to
 * parseSeed. seedToJson reverses the product split and writes the same keys parseSeed reads, so
 * its output loads back into the same tables. Unknown top-level keys are ignored, and the first
 * problem found stops parsing with its reason in error.
 */
#include "seed.h"

#include <QFile>

namespace storesim {

namespace {

// When the key is absent, target is left untouched, so the field keeps its empty-array default.
// Every row is checked before the copy, so a table with a bad element is never assigned even in
// part.
bool takeRows(const Json &root, const char *key, Json &target, QString *error)
{
    const auto it = root.find(key);
    if (it == root.end())
        return true; // an absent table is an empty one
    if (!it->is_array()) {
        *error = QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key));
        return false;
    }
    for (const Json &row : *it) {
        if (!row.is_object()) {
            *error = QStringLiteral("\"%1\" holds an element that is not an object").arg(QLatin1String(key));
            return false;
        }
    }
    target = *it;
    return true;
}

} // namespace

std::optional<Seed> parseSeed(std::string_view text, QString *error)
{
    std::string reason;
    const auto root = readJson(text, &reason);
    if (!root) {
        *error = QStringLiteral("seed is not JSON: %1").arg(QString::fromStdString(reason));
        return std::nullopt;
    }
    if (!root->is_object()) {
        *error = QStringLiteral("seed is not a JSON object");
        return std::nullopt;
    }

    Seed seed;
    // Products are collected into a plain array first, because Seed holds them as SeedProduct
    // values rather than as JSON.
    Json produtos = Json::array();
    // The chain stops at the first bad table, so only that one is reported. takeRows writes
    // through error on failure, so callers pass a non-null pointer.
    if (!takeRows(*root, "funcionarios", seed.funcionarios, error)
        || !takeRows(*root, "categorias", seed.categorias, error)
        || !takeRows(*root, "produtos", produtos, error)
        || !takeRows(*root, "barrasVinculadas", seed.barrasVinculadas, error)
        || !takeRows(*root, "taras", seed.taras, error)
        || !takeRows(*root, "digitais", seed.digitais, error)
        || !takeRows(*root, "observacoes", seed.observacoes, error)
        || !takeRows(*root, "configuracao", seed.configuracao, error)
        || !takeRows(*root, "configMobile", seed.configMobile, error)
        || !takeRows(*root, "impressoras", seed.impressoras, error)
        || !takeRows(*root, "listasImpressao", seed.listasImpressao, error)
        || !takeRows(*root, "impressorasWindows", seed.impressorasWindows, error)
        || !takeRows(*root, "departamentos", seed.departamentos, error)
        || !takeRows(*root, "subdepartamentos", seed.subdepartamentos, error)
        || !takeRows(*root, "roteamentoImpressao", seed.roteamentoImpressao, error)
        || !takeRows(*root, "versaoApp", seed.versaoApp, error)
        || !takeRows(*root, "comandas", seed.comandas, error)
        || !takeRows(*root, "cmdRfid", seed.cmdRfid, error))
        return std::nullopt;

    seed.produtos.reserve(produtos.size());
    // A non-const reference, so each row can be edited and then moved into its product.
    for (Json &row : produtos) {
        SeedProduct product;
        const auto tipo = row.find("COD_TIPO_PROD");
        if (tipo != row.end()) {
            // Only JSON integers pass: 4 is accepted, but 4.0 or "4" is refused. An absent key
            // leaves the type at 0.
            if (!tipo->is_number_integer()) {
                *error = QStringLiteral("a product's COD_TIPO_PROD is not an integer");
                return std::nullopt;
            }
            product.tipo = tipo->get<int>();
            // Removed so that product.row no longer carries it; seedToJson puts it back.
            row.erase("COD_TIPO_PROD");
        }
        product.row = std::move(row);
        seed.produtos.push_back(std::move(product));
    }

    // Only the item lists get a check beyond takeRows. An absent "itens" is accepted, but a
    // present one must be a list.
    for (const Json &comanda : seed.comandas) {
        const auto itens = comanda.find("itens");
        if (itens != comanda.end() && !itens->is_array()) {
            *error = QStringLiteral("a comanda's \"itens\" is not a list");
            return std::nullopt;
        }
    }
    return seed;
}

std::optional<Seed> loadSeed(const QString &path, QString *error)
{
    QFile file(path);
    // QFile also opens Qt resource paths such as demoSeedPath.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read seed %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QByteArray text = file.readAll();
    // The bytes are passed through as they are, with no text decoding at this step.
    return parseSeed(std::string_view(text.constData(), size_t(text.size())), error);
}

Json seedToJson(const Seed &seed)
{
    Json produtos = Json::array();
    for (const SeedProduct &product : seed.produtos) {
        Json row = Json::object();
        // Every product is written with COD_TIPO_PROD, which is 0 when the seed had none, so a
        // reloaded seed gets the same type.
        row["COD_TIPO_PROD"] = product.tipo;
        // Row keys are copied after the type. A row that itself held COD_TIPO_PROD would replace
        // it, but rows produced by parseSeed never do.
        for (const auto &[key, value] : product.row.items())
            row[key] = value;
        produtos.push_back(std::move(row));
    }
    // The keys match those parseSeed reads, table for table.
    Json root = Json::object();
    root["funcionarios"] = seed.funcionarios;
    root["categorias"] = seed.categorias;
    root["produtos"] = std::move(produtos);
    root["barrasVinculadas"] = seed.barrasVinculadas;
    root["taras"] = seed.taras;
    root["digitais"] = seed.digitais;
    root["observacoes"] = seed.observacoes;
    root["configuracao"] = seed.configuracao;
    root["configMobile"] = seed.configMobile;
    root["impressoras"] = seed.impressoras;
    root["listasImpressao"] = seed.listasImpressao;
    root["impressorasWindows"] = seed.impressorasWindows;
    root["departamentos"] = seed.departamentos;
    root["subdepartamentos"] = seed.subdepartamentos;
    root["roteamentoImpressao"] = seed.roteamentoImpressao;
    root["versaoApp"] = seed.versaoApp;
    root["comandas"] = seed.comandas;
    root["cmdRfid"] = seed.cmdRfid;
    return root;
}

} // namespace storesim
