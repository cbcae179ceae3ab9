// The catalogue writes of the settings screens: categories, product links and observations.
#include "storestate.h"

#include <QByteArray>
#include <QRegularExpression>

namespace storesim {

namespace {

std::string str(const QString &text)
{
    return text.toStdString();
}

bool isWholeNumber(const QString &text)
{
    // Allows an optional minus and one to nine digits. "-12" passes, but "1.5", " 12" and a
    // ten-digit number fail, so the value always fits a 32-bit int.
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]{1,9}$"));
    return digits.match(text).hasMatch();
}

bool isBase64(const std::string &text)
{
    // Decoding aborts on any character outside the base64 alphabet, which leaves the status not
    // Ok.
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text), QByteArray::AbortOnBase64DecodingErrors);
    return decoded.decodingStatus == QByteArray::Base64DecodingStatus::Ok;
}

bool isText(const Json &row, const char *key)
{
    const auto it = row.find(key);
    return it != row.end() && it->is_string();
}

QString text(const Json &row, const char *key)
{
    // Callers check isText first, so the key is known to exist and to hold a string.
    return QString::fromStdString(row.at(key).get<std::string>());
}

QString falhaNaLinha(size_t index)
{
    // Rows are reported counting from one: index 0 gives "Falha na linha 1".
    return QStringLiteral("Falha na linha %1").arg(index + 1);
}

bool failsHere(std::optional<int> failAtRow, size_t index)
{
    // failAtRow also counts from one. A failAtRow of 3 fails the row at index 2 before that row is
    // checked or written.
    return failAtRow && *failAtRow == int(index + 1);
}

// The numeric value of a product code, or nothing when it is not a whole number.
std::optional<qint64> codeValue(const QString &code)
{
    bool ok = false;
    // Surrounding spaces are ignored, so " 007" and "7" both give 7 and match as the same product.
    const qint64 value = code.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

// Rows are applied one at a time. An error returns at once but keeps the earlier rows: a failure
// on row 3 leaves rows 1 and 2 written.
WriteOutcome StoreState::gravarCategorias(const Json &rows, std::optional<int> failAtRow)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        const Json &row = rows[i];
        if (failsHere(failAtRow, i))
            return falhaNaLinha(i);
        // A row without COD_CATEGORIA creates a category; a row with it edits an existing one.
        const bool nova = !row.contains("COD_CATEGORIA");
        if (!isText(row, "DESCRICAO") || text(row, "DESCRICAO").trimmed().isEmpty())
            return QStringLiteral("Linha %1: DESCRICAO não informada.").arg(i + 1);
        if (!isText(row, "CHK_ATIVO") || (text(row, "CHK_ATIVO") != u"T" && text(row, "CHK_ATIVO") != u"F"))
            return QStringLiteral("Linha %1: CHK_ATIVO deve ser T ou F.").arg(i + 1);
        if (!isText(row, "ORDEM") || !isWholeNumber(text(row, "ORDEM")))
            return QStringLiteral("Linha %1: ORDEM deve ser um número inteiro.").arg(i + 1);
        const auto imagem = row.find("IMAGEM_BASE64");
        const bool imagemNula = imagem != row.end() && imagem->is_null();
        // IMAGEM_BASE64 must be present. A new category needs a valid base64 string, while an edit
        // may also send null.
        if (imagem == row.end() || !(imagem->is_string() || (imagemNula && !nova))
            || (imagem->is_string() && !isBase64(imagem->get<std::string>())))
            return QStringLiteral("Linha %1: IMAGEM_BASE64 inválida.").arg(i + 1);
        // The key count must be exact: the four checked fields for a new row, plus COD_CATEGORIA
        // for an edit. An extra key fails even when every required field is valid.
        if (row.size() != (nova ? 4u : 5u))
            return QStringLiteral("Linha %1: campos inesperados.").arg(i + 1);

        if (nova) {
            // The new code is one more than the largest existing code, starting at 1. With codes
            // "2" and "7" the new one is "8"; a code that does not parse counts as 0.
            qint64 next = 1;
            for (const Json &cat : m_categorias)
                next = std::max(next, textOf(cat.value("COD_CATEGORIA", Json())).toLongLong() + 1);
            Json cat = Json::object();
            cat["COD_CATEGORIA"] = std::to_string(next);
            cat["DESCRICAO"] = row.at("DESCRICAO");
            cat["ORDEM"] = row.at("ORDEM");
            cat["CHK_ATIVO"] = row.at("CHK_ATIVO");
            cat["IMAGEM_BASE64"] = *imagem;
            m_categorias.push_back(std::move(cat));
            continue;
        }
        if (!isText(row, "COD_CATEGORIA"))
            return QStringLiteral("Linha %1: COD_CATEGORIA inválido.").arg(i + 1);
        const QString codigo = text(row, "COD_CATEGORIA");
        Json *found = nullptr;
        // The loop has no break, so when codes repeat, the last match is the one edited.
        for (Json &cat : m_categorias) {
            if (textOf(cat.value("COD_CATEGORIA", Json())) == codigo)
                found = &cat;
        }
        if (!found)
            return QStringLiteral("Categoria não encontrada: %1").arg(codigo);
        (*found)["DESCRICAO"] = row.at("DESCRICAO");
        (*found)["ORDEM"] = row.at("ORDEM");
        (*found)["CHK_ATIVO"] = row.at("CHK_ATIVO");
        (*found)["IMAGEM_BASE64"] = *imagem;
        // The product rows carry their category's name.
        for (SeedProduct &product : m_produtos) {
            // Renaming a category also rewrites cat_descricao on every product linked to it.
            if (textOf(product.row.value("cod_categoria", Json())) == codigo)
                product.row["cat_descricao"] = row.at("DESCRICAO");
        }
    }
    return {};
}

WriteOutcome StoreState::vincularProdutos(const Json &rows, std::optional<int> failAtRow)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        const Json &row = rows[i];
        if (failsHere(failAtRow, i))
            return falhaNaLinha(i);
        // Each row must hold exactly these two keys, both as strings.
        if (!row.is_object() || row.size() != 2 || !isText(row, "COD_PROD") || !isText(row, "COD_CATEGORIA"))
            return QStringLiteral("Linha %1: esperados COD_PROD e COD_CATEGORIA.").arg(i + 1);
        // Products are matched by numeric value. A request code that is not a number matches
        // nothing and ends in "Produto não encontrado".
        const auto wanted = codeValue(text(row, "COD_PROD"));
        SeedProduct *product = nullptr;
        for (SeedProduct &candidate : m_produtos) {
            if (wanted && codeValue(textOf(candidate.row.value("cod_prod", Json()))) == wanted) {
                product = &candidate;
                break;
            }
        }
        if (!product)
            return QStringLiteral("Produto não encontrado: %1").arg(text(row, "COD_PROD"));
        const QString categoria = text(row, "COD_CATEGORIA");
        QString descricao;
        // An empty COD_CATEGORIA unlinks the product. No category is looked up, and both product
        // fields are set to empty text.
        if (!categoria.isEmpty()) {
            const Json *found = nullptr;
            for (const Json &cat : m_categorias) {
                if (textOf(cat.value("COD_CATEGORIA", Json())) == categoria)
                    found = &cat;
            }
            if (!found)
                return QStringLiteral("Categoria não encontrada: %1").arg(categoria);
            // The product takes a copy of the category's current name, the same field
            // gravarCategorias updates on a rename.
            descricao = textOf(found->value("DESCRICAO", Json()));
        }
        product->row["cod_categoria"] = str(categoria);
        product->row["cat_descricao"] = str(descricao);
    }
    return {};
}

WriteOutcome StoreState::gravarObservacoes(const Json &rows, bool adicionar, std::optional<int> failAtRow)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        const Json &row = rows[i];
        if (failsHere(failAtRow, i))
            return falhaNaLinha(i);
        if (adicionar) {
            if (!row.is_object() || row.size() != 2 || !isText(row, "OBSERVACAO") || !isText(row, "ID_DEPARTAMENTO"))
                return QStringLiteral("Linha %1: esperados OBSERVACAO e ID_DEPARTAMENTO.").arg(i + 1);
            if (text(row, "OBSERVACAO").isEmpty())
                return QStringLiteral("Linha %1: OBSERVACAO vazia.").arg(i + 1);
            const QString depart = text(row, "ID_DEPARTAMENTO");
            bool known = false;
            // ID_DEPARTAMENTO must equal, as text, the COD_DEPART of some seed department.
            for (const Json &d : m_seed.departamentos)
                known = known || textOf(d.value("COD_DEPART", Json())) == depart;
            if (!known)
                return QStringLiteral("Departamento não encontrado: %1").arg(depart);
            // Codes are numbered the same way as categories: the largest existing COD_OBS plus
            // one, starting at 1.
            qint64 next = 1;
            for (const Json &obs : m_observacoes)
                next = std::max(next, textOf(obs.value("COD_OBS", Json())).toLongLong() + 1);
            Json obs = Json::object();
            obs["COD_OBS"] = std::to_string(next);
            obs["OBSERVACAO"] = row.at("OBSERVACAO");
            obs["ID_DEPARTAMENTO"] = row.at("ID_DEPARTAMENTO");
            // New observations always start active; only the change form can set them to F.
            obs["CHK_ATIVO"] = "T";
            m_observacoes.push_back(std::move(obs));
            continue;
        }
        // The change form carries only the code and the flag, so it cannot edit the text or the
        // department.
        if (!row.is_object() || row.size() != 2 || !isText(row, "COD_OBS") || !isText(row, "CHK_ATIVO"))
            return QStringLiteral("Linha %1: esperados COD_OBS e CHK_ATIVO.").arg(i + 1);
        const QString ativo = text(row, "CHK_ATIVO");
        if (ativo != u"T" && ativo != u"F")
            return QStringLiteral("Linha %1: CHK_ATIVO deve ser T ou F.").arg(i + 1);
        Json *found = nullptr;
        for (Json &obs : m_observacoes) {
            // COD_OBS is compared as text, unlike product codes, so "07" does not find observation
            // "7".
            if (textOf(obs.value("COD_OBS", Json())) == text(row, "COD_OBS"))
                found = &obs;
        }
        if (!found)
            return QStringLiteral("Observação não encontrada: %1").arg(text(row, "COD_OBS"));
        (*found)["CHK_ATIVO"] = str(ativo);
    }
    return {};
}

} // namespace storesim
