// The comanda functions: the open list, the items, and the writes that change them.
#include "handlers.h"

#include "filters.h"
#include "storestate.h"

#include <QRegularExpression>

namespace storesim {

namespace {

// Gives no value when the body is not JSON; the callers turn that into a malformed-request page.
std::optional<Json> readBody(const SimCall &call)
{
    return readJson(std::string_view(call.body.constData(), size_t(call.body.size())));
}

SimReply malformed(const SimCall &call, const QString &what)
{
    return errorPage(500, QStringLiteral("%1: %2").arg(call.function, what));
}

bool allObjects(const Json &list)
{
    for (const Json &element : list) {
        if (!element.is_object())
            return false;
    }
    return true;
}

} // namespace

SimReply mostrarComandasAbertas(StoreState &state, const SimCall &call)
{
    // With no argument, every open comanda is listed. Exactly one argument must parse as a range
    // filter; anything else becomes an error naming the joined arguments.
    if (call.args.isEmpty())
        return jsonReply(state.comandasAbertas(nullptr));
    const auto faixa = call.args.size() == 1 ? parseComandaRangeFilter(call.args.first()) : std::nullopt;
    if (!faixa)
        return malformed(call, QStringLiteral("filtro não reconhecido: %1").arg(call.args.join(QLatin1Char('/'))));
    // The parsed filter is passed by address, while the nullptr above means no filter.
    return jsonReply(state.comandasAbertas(&*faixa));
}

SimReply mostrarComandasItens(StoreState &state, const SimCall &call)
{
    // Exactly one argument is allowed, and it must parse as a comanda number.
    const auto numero = call.args.size() == 1 ? parseComandaNumber(call.args.first()) : std::nullopt;
    if (!numero)
        return malformed(call, QStringLiteral("número de comanda inválido: %1").arg(call.args.join(QLatin1Char('/'))));
    return jsonReply(state.itensDaComanda(*numero));
}

// Body: [[header],[item, ...]].
SimReply inserirComanda(StoreState &state, const SimCall &call)
{
    if (!call.args.isEmpty())
        return malformed(call, QStringLiteral("argumento inesperado"));
    const auto body = readBody(call);
    if (!body)
        return malformed(call, QStringLiteral("corpo da requisição não é JSON"));
    // The body must be two arrays: the first holding one header object, the second at least one
    // item object. [[{...}],[]] is rejected for having no items.
    if (!body->is_array() || body->size() != 2 || !(*body)[0].is_array() || !(*body)[1].is_array()
        || (*body)[0].size() != 1 || (*body)[1].empty() || !allObjects((*body)[0]) || !allObjects((*body)[1]))
        return malformed(call, QStringLiteral("esperada uma lista com o cabeçalho e os itens"));
    // The header and the items go to inserir along with the server time carried by the call.
    return writeReply(state.inserir((*body)[0][0], (*body)[1], call.serverNow));
}

// Body: [{"autonum":..,"cod_fun_canc":..}] removes one item, [{"cod_fun_canc":..,"documento":..}]
// the whole comanda.
SimReply cancelarComanda(StoreState &state, const SimCall &call)
{
    if (!call.args.isEmpty())
        return malformed(call, QStringLiteral("argumento inesperado"));
    const auto body = readBody(call);
    if (!body)
        return malformed(call, QStringLiteral("corpo da requisição não é JSON"));
    if (!body->is_array() || body->size() != 1 || !(*body)[0].is_object())
        return malformed(call, QStringLiteral("esperada uma lista com um objeto"));
    const Json &pedido = (*body)[0];
    // A non-empty documento takes precedence, so a body carrying both documento and autonum
    // cancels the whole comanda. An empty documento falls through to autonum.
    if (pedido.contains("documento") && !textOf(pedido["documento"]).isEmpty())
        return writeReply(state.cancelarComanda(textOf(pedido["documento"])));
    if (pedido.contains("autonum"))
        return writeReply(state.cancelarItem(textOf(pedido["autonum"])));
    // With neither key usable, the message goes through writeReply as a write outcome, not as a
    // malformed-request page.
    return writeReply(QStringLiteral("Informe o autonum ou o documento."));
}

// Body: {"documento":..,"acrescimo":..}, the fee as a percentage ("0" removes it).
SimReply acrescimoComanda(StoreState &state, const SimCall &call)
{
    if (!call.args.isEmpty())
        return malformed(call, QStringLiteral("argumento inesperado"));
    const auto body = readBody(call);
    if (!body)
        return malformed(call, QStringLiteral("corpo da requisição não é JSON"));
    // Both values are read through textOf, so the state receives them as text.
    if (!body->is_object() || !body->contains("documento") || !body->contains("acrescimo"))
        return malformed(call, QStringLiteral("esperado um objeto com \"documento\" e \"acrescimo\""));
    return writeReply(state.acrescimo(textOf((*body)["documento"]), textOf((*body)["acrescimo"])));
}

// Body: [[{"documento":..,"MESA":..}],[]].
SimReply atualizarComanda(StoreState &state, const SimCall &call)
{
    if (!call.args.isEmpty())
        return malformed(call, QStringLiteral("argumento inesperado"));
    const auto body = readBody(call);
    if (!body)
        return malformed(call, QStringLiteral("corpo da requisição não é JSON"));
    // Only the first element is checked; whatever follows it in the body is ignored.
    if (!body->is_array() || body->empty() || !(*body)[0].is_array() || (*body)[0].size() != 1
        || !(*body)[0][0].is_object())
        return malformed(call, QStringLiteral("esperada uma lista cujo primeiro elemento traz a comanda"));
    const Json &pedido = (*body)[0][0];
    if (!pedido.contains("documento") || !pedido.contains("MESA"))
        return malformed(call, QStringLiteral("esperados \"documento\" e \"MESA\""));
    return writeReply(state.trocarMesa(textOf(pedido["documento"]), textOf(pedido["MESA"])));
}

// Address: .../func_ImprimirCozinha/<segment>/0/<comanda>/<list>.
SimReply imprimirCozinha(StoreState &state, const SimCall &call)
{
    // After the segment there must be a literal "0", a valid comanda number and a non-empty list.
    // The comanda is passed on as the raw text, not the parsed number.
    if (call.args.size() != 3 || call.args[0] != QLatin1String("0") || !parseComandaNumber(call.args[1])
        || call.args[2].isEmpty())
        return malformed(call, QStringLiteral("argumentos não reconhecidos: %1").arg(call.args.join(QLatin1Char('/'))));
    return writeReply(state.imprimirCozinha(call.args[1], call.args[2], call.receivedMs));
}

// Body: [{"DESCRICAO":..,"CHK_ATIVO":..}, ...], texts.
SimReply postListaImpressao(StoreState &state, const SimCall &call)
{
    if (!call.args.isEmpty())
        return malformed(call, QStringLiteral("argumento inesperado"));
    const auto body = readBody(call);
    if (!body)
        return malformed(call, QStringLiteral("corpo da requisição não é JSON"));
    // For a body that is not a list of objects, valid is false and the loop below runs over an
    // empty array, so find is never called on a non-object.
    bool valid = body->is_array() && !body->empty() && allObjects(*body);
    for (const Json &row : valid ? *body : Json::array()) {
        const auto descricao = row.find("DESCRICAO");
        const auto ativo = row.find("CHK_ATIVO");
        valid = valid && descricao != row.end() && descricao->is_string() && ativo != row.end() && ativo->is_string();
    }
    if (!valid)
        return malformed(call, QStringLiteral("esperada uma lista de objetos com \"DESCRICAO\" e \"CHK_ATIVO\""));
    return writeReply(state.inserirListas(*body));
}

// Filter: exactly "1=1" (every row) or "num_comanda='<digits>'".
SimReply getCmdRfid(StoreState &state, const SimCall &call)
{
    if (call.args.size() != 1)
        return malformed(call, QStringLiteral("filtro não reconhecido: %1").arg(call.args.join(QLatin1Char('/'))));
    const QString &filter = call.args.first();
    // Only this exact text lists every row; a variant such as "1 = 1" falls through to the pattern
    // and fails.
    if (filter == QLatin1String("1=1"))
        return jsonReply(state.cmdRfid(nullptr));
    // The anchored pattern accepts only digits between the quotes, so "num_comanda='12' or 1=1" is
    // rejected.
    static const QRegularExpression byComanda(QStringLiteral("^num_comanda='([0-9]+)'$"));
    const QRegularExpressionMatch match = byComanda.match(filter);
    if (!match.hasMatch())
        return malformed(call, QStringLiteral("filtro não reconhecido: %1").arg(filter));
    // The captured digits are passed on as text.
    const QString numero = match.captured(1);
    return jsonReply(state.cmdRfid(&numero));
}

// Body: an array of one row, the new-link form {"id":int,"serial_rfid":null,"serial_nfc":text,
// "num_comanda":text,"chk_ativo":"T"} or the update form {"id":int,"serial_nfc":text}, keys in
// that order.
SimReply postCmdRfid(StoreState &state, const SimCall &call)
{
    if (!call.args.isEmpty())
        return malformed(call, QStringLiteral("argumento inesperado"));
    const auto body = readBody(call);
    if (!body || !body->is_array() || body->size() != 1 || !(*body)[0].is_object())
        return malformed(call, QStringLiteral("esperada uma lista com um objeto"));
    const Json &row = (*body)[0];
    // The keys are compared as a sequence, so the row must carry exactly these keys, in the order
    // Json iterates them.
    std::vector<std::string> keys;
    for (const auto &[key, value] : row.items())
        keys.push_back(key);
    const auto id = row.find("id");
    const auto nfc = row.find("serial_nfc");
    const bool idOk = id != row.end() && id->is_number_integer();
    const bool nfcOk = nfc != row.end() && nfc->is_string();
    // The new-link form also requires a null serial_rfid, a string num_comanda and chk_ativo
    // exactly "T". The row is then stored as given.
    if (keys == std::vector<std::string>{"id", "serial_rfid", "serial_nfc", "num_comanda", "chk_ativo"} && idOk && nfcOk
        && row["serial_rfid"].is_null() && row["num_comanda"].is_string() && row["chk_ativo"] == "T") {
        state.storeCmdRfid(row);
        return writeReply(QString());
    }
    if (keys == std::vector<std::string>{"id", "serial_nfc"} && idOk && nfcOk) {
        // An update to an id with no record becomes a 500 error page naming that id.
        if (!state.updateCmdRfid(id->get<qint64>(), *nfc))
            return malformed(call, QStringLiteral("id sem registro: %1").arg(id->get<qint64>()));
        return writeReply(QString());
    }
    return malformed(call, QStringLiteral("registro de tag não reconhecido"));
}

} // namespace storesim

