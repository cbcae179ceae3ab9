#include "mapClass/prods.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The keys, once for both ways a row comes; `read` gives a key's text under the orDefault rule.
template<typename Read>
Prods readProds(const Read &read)
{
    return Prods{
        .codProd = read(u"cod_prod"),
        .descricao = read(u"descricao"),
        .flgUnidadeVenda = read(u"flg_unidade_venda"),
        .vlrPrecoReal = read(u"vlr_preco_real"),
        .codigoBarras = read(u"codigo_barras"),
        .codCategoria = read(u"cod_categoria"),
        .codDepart = read(u"cod_depart"),
        .codSubdepart = read(u"cod_subdepart"),
        .catDescricao = read(u"cat_descricao"),
    };
}

} // namespace

bool Prods::readsKey(std::string_view key)
{
    // The keys readProds reads, as the UTF-8 they arrive in, taken from readProds itself.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> read;
        readProds([&read](const auto &key) {
            read.push_back(QString::fromUtf16(key).toStdString());
            return TextField();
        });
        return read;
    }();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

Prods Prods::fromJson(const platform::JsonValue &value)
{
    const auto &row = rules::row(value);
    return readProds([&row](const auto &key) { return TextField(rules::orDefault(row, key)); });
}

Prods Prods::fromJson(const platform::JsonRow &value, TextStore &store)
{
    const auto &row = rules::row(value);
    return readProds([&row, &store](const auto &key) { return rules::orDefault(row, key, store); });
}
