/*
 * Holds the single table that maps each store function name to several things: how its address is
 * formed, the HTTP method it accepts, the handler that builds its answer, and its caching flags.
 * It also looks a function up by name. The table is a function-local static, so it is built once
 * on first use and its elements keep their addresses for the life of the program. The server
 * relies on this, because it carries Route pointers taken from the table. Lookup is a linear scan
 * by exact name.
 */
#include "routes.h"

#include "handlers.h"

namespace storesim {

const std::vector<Route> &routes()
{
    // Fields follow Route's order: function, word, segment, method, handler, cacheable, then
    // optionally preparedArgs and changesCatalogue. Only two cacheable reads list preparedArgs,
    // and each inner list is one argument form built at load time besides the bare address. The
    // three Post rows that end in {}, true are the writes that discard kept answers. getservertime
    // and func_GetImpressorasWindows use Segment::None, so anything after their name is taken as
    // arguments.
    static const std::vector<Route> table = {
        {QStringLiteral("func_GetFuncionarios"), PathWord::Vesmar, Segment::Required, Method::Get, getFuncionarios, true},
        {QStringLiteral("func_GetCategorias"), PathWord::Tvesmar, Segment::Required, Method::Get, getCategorias, true},
        {QStringLiteral("func_GetProdutos"), PathWord::Tvesmar, Segment::Required, Method::Get, getProdutos, true,
         {{QStringLiteral("COD_TIPO_PROD in (0,4)")}}},
        {QStringLiteral("func_GetBarrasVinculadas"), PathWord::Tvesmar, Segment::Required, Method::Get, getBarrasVinculadas, true},
        {QStringLiteral("func_GetProdutoTara"), PathWord::Tvesmar, Segment::Required, Method::Get, getProdutoTara, true},
        {QStringLiteral("func_GetEnroll"), PathWord::Tvesmar, Segment::Required, Method::Get, getEnroll, true},
        {QStringLiteral("func_GetObservacoes"), PathWord::Tvesmar, Segment::Required, Method::Get, getObservacoes, true},
        {QStringLiteral("func_GetConfiguracao"), PathWord::Tvesmar, Segment::Required, Method::Get, getConfiguracao, true,
         {{QStringLiteral("*")}}},
        {QStringLiteral("func_GetConfigMobile"), PathWord::Tvesmar, Segment::Required, Method::Get, getConfigMobile, true},
        {QStringLiteral("getservertime"), PathWord::Tvesmar, Segment::None, Method::Get, getServerTime, false},
        {QStringLiteral("func_MostrarComandasAbertas"), PathWord::Tvesmar, Segment::Required, Method::Get, mostrarComandasAbertas, false},
        {QStringLiteral("func_MostrarComandasItens"), PathWord::Tvesmar, Segment::Required, Method::Get, mostrarComandasItens, false},
        {QStringLiteral("func_InserirComanda"), PathWord::Tvesmar, Segment::Required, Method::Post, inserirComanda, false},
        {QStringLiteral("func_CancelarComanda"), PathWord::Tvesmar, Segment::Required, Method::Post, cancelarComanda, false},
        {QStringLiteral("func_AcrescimoComanda"), PathWord::Tvesmar, Segment::Required, Method::Post, acrescimoComanda, false},
        {QStringLiteral("func_AtualizarComanda"), PathWord::Tvesmar, Segment::Required, Method::Post, atualizarComanda, false},
        {QStringLiteral("func_ImprimirCozinha"), PathWord::Tvesmar, Segment::Required, Method::Get, imprimirCozinha, false},
        {QStringLiteral("func_GetImpressoras"), PathWord::Tvesmar, Segment::Required, Method::Get, getImpressoras, false},
        {QStringLiteral("func_GetListaImpressao"), PathWord::Tvesmar, Segment::Required, Method::Get, getListaImpressao, false},
        {QStringLiteral("func_PostListaImpressao"), PathWord::Tvesmar, Segment::Required, Method::Post, postListaImpressao, false},
        {QStringLiteral("func_GetCmdRfid"), PathWord::Tvesmar, Segment::Required, Method::Get, getCmdRfid, false},
        {QStringLiteral("func_PostCmdRfid"), PathWord::Tvesmar, Segment::Required, Method::Post, postCmdRfid, false},
        {QStringLiteral("func_GetImpressorasWindows"), PathWord::Tvesmar, Segment::None, Method::Get, getImpressorasWindows, true},
        {QStringLiteral("func_PostImpressoras"), PathWord::Tvesmar, Segment::Required, Method::Post, postImpressoras, false},
        {QStringLiteral("func_GetDepartamentos"), PathWord::Tvesmar, Segment::Required, Method::Get, getDepartamentos, true},
        {QStringLiteral("func_GetSubDepartamentos"), PathWord::Tvesmar, Segment::Required, Method::Get, getSubDepartamentos, true},
        {QStringLiteral("func_GetListaImpressaoDepartamentos"), PathWord::Tvesmar, Segment::Required, Method::Get, getListaImpressaoDepartamentos, false},
        {QStringLiteral("func_GetListaImpressaoItem"), PathWord::Tvesmar, Segment::Required, Method::Get, getListaImpressaoItem, false},
        {QStringLiteral("func_PostListaImpressaoItem"), PathWord::Tvesmar, Segment::Required, Method::Post, postListaImpressaoItem, false},
        {QStringLiteral("func_PostCategorias"), PathWord::Tvesmar, Segment::Required, Method::Post, postCategorias, false, {}, true},
        {QStringLiteral("func_PostProdutos"), PathWord::Tvesmar, Segment::Required, Method::Post, postProdutos, false, {}, true},
        {QStringLiteral("func_PostObservacoes"), PathWord::Tvesmar, Segment::Required, Method::Post, postObservacoes, false, {}, true},
        {QStringLiteral("func_LoginFunc"), PathWord::Tvesmar, Segment::Required, Method::Post, loginFunc, false},
    };
    // A reference to the static and never a copy, so pointers into it stay stable for as long as
    // the program runs.
    return table;
}

// Returns null for an unknown name, which resolve turns into a 404 page. If two rows shared a
// name, the first would always win, because the scan stops at the first match.
const Route *findRoute(const QString &function)
{
    for (const Route &route : routes()) {
        // Plain case-sensitive QString comparison: resolve percent-decodes the path segment before
        // it calls here, so an encoded name still matches.
        if (route.function == function)
            return &route;
    }
    return nullptr;
}

} // namespace storesim
