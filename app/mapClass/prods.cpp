#include "mapClass/prods.h"

namespace {

template<typename Row>
Prods readProds(const Row &value)
{
    const auto &row = rules::row(value);
    return Prods{
        .codProd = rules::orDefault(row, u"cod_prod"),
        .descricao = rules::orDefault(row, u"descricao"),
        .flgUnidadeVenda = rules::orDefault(row, u"flg_unidade_venda"),
        .vlrPrecoReal = rules::orDefault(row, u"vlr_preco_real"),
        .codigoBarras = rules::orDefault(row, u"codigo_barras"),
        .codCategoria = rules::orDefault(row, u"cod_categoria"),
        .codDepart = rules::orDefault(row, u"cod_depart"),
        .codSubdepart = rules::orDefault(row, u"cod_subdepart"),
        .catDescricao = rules::orDefault(row, u"cat_descricao"),
    };
}

} // namespace

Prods Prods::fromJson(const platform::JsonValue &value)
{
    return readProds(value);
}

Prods Prods::fromJson(const platform::JsonRow &row)
{
    return readProds(row);
}
