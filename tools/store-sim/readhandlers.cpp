// Reads of the store's tables, the server time and the employee login.
#include "handlers.h"

#include "filters.h"
#include "storestate.h"

namespace storesim {

namespace {

SimReply badArgument(const SimCall &call)
{
    // Every refused argument list gets the same 500 page, naming the function and its arguments
    // joined by '/'.
    return errorPage(500, QStringLiteral("%1: argumento não reconhecido: %2")
                              .arg(call.function, call.args.join(QLatin1Char('/'))));
}

// A read that takes nothing after the database segment.
SimReply plainRead(const SimCall &call, const Json &rows)
{
    // Any argument at all is refused, so these tables cannot be read filtered.
    if (!call.args.isEmpty())
        return badArgument(call);
    return jsonReply(rows);
}

} // namespace

SimReply getFuncionarios(StoreState &state, const SimCall &call)
{
    return plainRead(call, state.seed().funcionarios);
}

SimReply getCategorias(StoreState &state, const SimCall &call)
{
    return plainRead(call, state.categorias());
}

SimReply getProdutos(StoreState &state, const SimCall &call)
{
    // No argument returns every product, with nullptr standing for no type list. One argument must
    // be a COD_TIPO_PROD filter. Two or more arguments, or any other text, get the error page.
    if (call.args.isEmpty())
        return jsonReply(state.produtos(nullptr));
    if (call.args.size() != 1)
        return badArgument(call);
    const auto tipos = parseTipoProdFilter(call.args.first());
    if (!tipos)
        return badArgument(call);
    return jsonReply(state.produtos(&*tipos));
}

SimReply getBarrasVinculadas(StoreState &state, const SimCall &call)
{
    return plainRead(call, state.seed().barrasVinculadas);
}

SimReply getProdutoTara(StoreState &state, const SimCall &call)
{
    return plainRead(call, state.seed().taras);
}

SimReply getEnroll(StoreState &state, const SimCall &call)
{
    return plainRead(call, state.seed().digitais);
}

SimReply getObservacoes(StoreState &state, const SimCall &call)
{
    const Json &all = state.observacoes();
    if (call.args.isEmpty())
        return jsonReply(all);
    if (call.args.size() != 1 || !isActiveObservationFilter(call.args.first()))
        return badArgument(call);
    // The recognised filter is applied here, not run as text. Rows are kept when ID_DEPARTAMENTO
    // is not null and CHK_ATIVO is null or "T". A missing key counts as null, because value()
    // falls back to Json().
    Json rows = Json::array();
    for (const Json &row : all) {
        const Json departamento = row.value("ID_DEPARTAMENTO", Json());
        const Json ativo = row.value("CHK_ATIVO", Json());
        if (!departamento.is_null() && (ativo.is_null() || ativo == "T"))
            rows.push_back(row);
    }
    return jsonReply(rows);
}

SimReply getConfiguracao(StoreState &state, const SimCall &call)
{
    // Accepts no argument or exactly "*", and the same configuration is returned either way.
    if (call.args.size() > 1 || (call.args.size() == 1 && call.args.first() != QLatin1String("*")))
        return badArgument(call);
    return jsonReply(state.seed().configuracao);
}

SimReply getConfigMobile(StoreState &state, const SimCall &call)
{
    return plainRead(call, state.seed().configMobile);
}

SimReply getImpressoras(StoreState &state, const SimCall &call)
{
    return plainRead(call, state.impressoras());
}

SimReply getListaImpressao(StoreState &state, const SimCall &call)
{
    return plainRead(call, state.listasImpressao());
}

SimReply getServerTime(StoreState &, const SimCall &call)
{
    if (!call.args.isEmpty())
        return badArgument(call);
    // serverNow arrives with the call, so the reply carries the simulated server clock as
    // day/month/year with 24-hour time.
    return writeReply(call.serverNow.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
}

SimReply loginFunc(StoreState &state, const SimCall &call)
{
    if (!call.args.isEmpty())
        return badArgument(call);
    const auto body = readJson(std::string_view(call.body.constData(), size_t(call.body.size())));
    if (!body)
        return errorPage(500, QStringLiteral("func_LoginFunc: corpo da requisição não é JSON"));
    // A body that is not JSON and a JSON body without the expected fields get different 500 pages.
    // state.login signals the second case by returning null.
    const Json rows = state.login(*body);
    if (rows.is_null())
        return errorPage(500, QStringLiteral("func_LoginFunc: corpo sem \"codigo_barras\" nem \"cod_func\" e \"senha\""));
    return jsonReply(rows);
}

} // namespace storesim
