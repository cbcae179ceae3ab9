/*
 * Reads a category from either JSON form through one template. Four keys are required, and the
 * picture is optional.
 */
#include "mapClass/categorias.h"

namespace {

template<typename Row>
Categorias readCategorias(const Row &value)
{
    const auto &row = rules::row(value);
    Categorias record{
        .codCategoria = rules::required(row, u"COD_CATEGORIA"),
        .descricao = rules::required(row, u"DESCRICAO"),
        .ordem = rules::required(row, u"ORDEM"),
        .chkAtivo = rules::required(row, u"CHK_ATIVO"),
        .imagemBase64 = std::nullopt,
    };
    // A missing or null IMAGEM_BASE64 leaves imagemBase64 as nullopt. Any other value keeps the
    // text toText gives it.
    if (const auto *image = row.find(u"IMAGEM_BASE64"); image && !image->isNull())
        record.imagemBase64 = image->toText();
    return record;
}

} // namespace

Categorias Categorias::fromJson(const platform::JsonValue &value)
{
    return readCategorias(value);
}

Categorias Categorias::fromJson(const platform::JsonRow &row)
{
    return readCategorias(row);
}
