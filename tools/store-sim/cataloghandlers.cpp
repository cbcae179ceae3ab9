// The catalogue writes: categories, product-to-category links and observations.
#include "handlers.h"

#include "storestate.h"

namespace storesim {

namespace {

SimReply malformed(const SimCall &call, const QString &what)
{
    return errorPage(500, QStringLiteral("%1: %2").arg(call.function, what));
}

// The body when it is an array of objects.
std::optional<Json> rowsBody(const SimCall &call)
{
    // readJson receives a view over the raw body bytes. A body that does not parse gives no value
    // and is rejected the same way as a non-array.
    const auto body = readJson(std::string_view(call.body.constData(), size_t(call.body.size())));
    if (!body || !body->is_array())
        return std::nullopt;
    // One non-object element rejects the whole list, so the state writers can treat every row as
    // an object.
    for (const Json &row : *body) {
        if (!row.is_object())
            return std::nullopt;
    }
    return body;
}

} // namespace

// Takes no path arguments. A well-formed list goes to gravarCategorias together with the call's
// failAtRow, and writeReply turns the outcome into the answer.
SimReply postCategorias(StoreState &state, const SimCall &call)
{
    if (!call.args.isEmpty())
        return malformed(call, QStringLiteral("argumento inesperado"));
    const auto body = rowsBody(call);
    if (!body)
        return malformed(call, QStringLiteral("esperada uma lista de categorias"));
    return writeReply(state.gravarCategorias(*body, call.failAtRow));
}

SimReply postProdutos(StoreState &state, const SimCall &call)
{
    if (!call.args.isEmpty())
        return malformed(call, QStringLiteral("argumento inesperado"));
    const auto body = rowsBody(call);
    if (!body)
        return malformed(call, QStringLiteral("esperada uma lista de produtos"));
    return writeReply(state.vincularProdutos(*body, call.failAtRow));
}

// ".../T/" adds (one empty argument); ".../T" changes a flag.
SimReply postObservacoes(StoreState &state, const SimCall &call)
{
    // Only a single empty argument means add. Args {""} add rows, args {} change a flag, and
    // anything else is rejected just below.
    const bool adicionar = call.args == QStringList{QString()};
    if (!adicionar && !call.args.isEmpty())
        return malformed(call, QStringLiteral("argumento inesperado"));
    const auto body = rowsBody(call);
    if (!body)
        return malformed(call, QStringLiteral("esperada uma lista de observações"));
    return writeReply(state.gravarObservacoes(*body, adicionar, call.failAtRow));
}

} // namespace storesim
