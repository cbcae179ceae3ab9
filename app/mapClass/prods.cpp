#include "mapClass/prods.h"

Prods Prods::fromJson(const platform::JsonValue &value)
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

Prods Prods::fromJson(const platform::JsonRow &value, TextStore &store)
{
    const auto &row = rules::row(value);
    return Prods{
        .codProd = rules::orDefault(row, u"cod_prod", store),
        .descricao = rules::orDefault(row, u"descricao", store),
        .flgUnidadeVenda = rules::orDefault(row, u"flg_unidade_venda", store),
        .vlrPrecoReal = rules::orDefault(row, u"vlr_preco_real", store),
        .codigoBarras = rules::orDefault(row, u"codigo_barras", store),
        .codCategoria = rules::orDefault(row, u"cod_categoria", store),
        .codDepart = rules::orDefault(row, u"cod_depart", store),
        .codSubdepart = rules::orDefault(row, u"cod_subdepart", store),
        .catDescricao = rules::orDefault(row, u"cat_descricao", store),
    };
}
