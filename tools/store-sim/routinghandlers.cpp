// The printer registry, the departments and the print routing of the settings screens.
#include "handlers.h"

#include "storestate.h"

#include <QRegularExpression>

namespace storesim {

namespace {

// Every refusal in these handlers goes out as an HTML 500 page headed by the function name, for
// example "func_PostImpressoras: argumento inesperado".
SimReply malformed(const SimCall &call, const QString &what)
{
    return errorPage(500, QStringLiteral("%1: %2").arg(call.function, what));
}

// A code the store keys its tables by: ASCII digits only, at least one.
bool isCode(const QString &text)
{
    // Anchored at both ends and capped at nine digits, so a code always fits a 32-bit int. "",
    // "-1" and "12a" fail, while "007" passes.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    return digits.match(text).hasMatch();
}

// An object whose keys are exactly `keys` (any order), every value a text.
bool hasExactly(const Json &row, std::initializer_list<const char *> keys)
{
    // The size check plus the per-key lookup together reject extra keys as well as missing ones.
    // Values must be JSON strings, so {"COD_IMP": 3} fails where {"COD_IMP": "3"} passes.
    if (!row.is_object() || row.size() != keys.size())
        return false;
    for (const char *key : keys) {
        const auto it = row.find(key);
        if (it == row.end() || !it->is_string())
            return false;
    }
    return true;
}

// Gives nothing for unparseable text and for any JSON that is not an array. An empty array is
// still returned, and each caller decides whether it is allowed.
std::optional<Json> arrayBody(const SimCall &call)
{
    const auto body = readJson(std::string_view(call.body.constData(), size_t(call.body.size())));
    if (!body || !body->is_array())
        return std::nullopt;
    return body;
}

} // namespace

SimReply getImpressorasWindows(StoreState &state, const SimCall &call)
{
    // This one function has no database segment: anything after its name is an unknown address.
    if (!call.args.isEmpty())
        return errorPage(404, QStringLiteral("%1/%2").arg(call.function, call.args.join(QLatin1Char('/'))));
    return jsonReply(state.seed().impressorasWindows);
}

// Body: [{"DESCRICAO","PORTA_IMPRESSAO"}] registers; [{"COD_IMP" and the seven others}] edits.
SimReply postImpressoras(StoreState &state, const SimCall &call)
{
    if (!call.args.isEmpty())
        return malformed(call, QStringLiteral("argumento inesperado"));
    const auto body = arrayBody(call);
    // An empty list is refused here, unlike in postListaImpressaoItem, which accepts one.
    bool valid = body && !body->empty();
    // When the body is missing, the loop runs over an empty temporary instead, so the optional is
    // never dereferenced. Once valid is false, the && skips checking the remaining rows.
    for (const Json &row : valid ? *body : Json::array()) {
        // Each row is matched on its own against the two shapes, so one list may mix six-key
        // registrations and eight-key edits.
        valid = valid
                && (hasExactly(row, {"DESCRICAO", "PORTA_IMPRESSAO"})
                    || hasExactly(row, {"COD_IMP", "DESCRICAO", "PORTA_IMPRESSAO", "COLUNAS", "ESP_RODAPE", "FONTE_NOME",
                                        "FONTE_TAMANHO", "FONTE_ESTILO"}));
    }
    if (!valid)
        return malformed(call, QStringLiteral("esperada uma lista de impressoras"));
    // The state's message becomes the result body; an empty message gives the "777" form.
    return writeReply(state.gravarImpressoras(*body));
}

SimReply getDepartamentos(StoreState &state, const SimCall &call)
{
    // Departments take no filter: any argument after the database segment is refused.
    if (!call.args.isEmpty())
        return malformed(call, QStringLiteral("argumento inesperado"));
    return jsonReply(state.seed().departamentos);
}

// "(cod_depart = D)", exactly.
SimReply getSubDepartamentos(StoreState &state, const SimCall &call)
{
    static const QRegularExpression form(QStringLiteral(R"(^\(cod_depart = ([0-9]{1,9})\)$)"));
    // Exactly one argument is needed. With none or several, the default-constructed match has no
    // match, so the request is refused.
    const auto match = call.args.size() == 1 ? form.match(call.args.first()) : QRegularExpressionMatch();
    if (!match.hasMatch())
        return malformed(call, QStringLiteral("filtro não reconhecido: %1").arg(call.args.join(QLatin1Char('/'))));
    // Capture 1 is the department code as text: "(cod_depart = 12)" gives "12". The spacing must
    // be exactly as in the pattern, so "(cod_depart=12)" is refused.
    return jsonReply(state.subdepartamentos(match.captured(1)));
}

// "/L/P".
SimReply getListaImpressaoDepartamentos(StoreState &state, const SimCall &call)
{
    // Both path arguments must be codes; ".../3/1" passes "3" and "1" to departamentosDaLista in
    // that order.
    if (call.args.size() != 2 || !isCode(call.args[0]) || !isCode(call.args[1]))
        return malformed(call, QStringLiteral("argumentos não reconhecidos: %1").arg(call.args.join(QLatin1Char('/'))));
    return jsonReply(state.departamentosDaLista(call.args[0], call.args[1]));
}

// "cod_lista=L and cod_depart=D and cod_imp=P and chk_ativo='T'", exactly.
SimReply getListaImpressaoItem(StoreState &state, const SimCall &call)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^cod_lista=([0-9]{1,9}) and cod_depart=([0-9]{1,9}) and cod_imp=([0-9]{1,9}) and chk_ativo='T'$)"));
    // The filter must arrive as one segment. If its spaces or quotes were sent raw instead of
    // encoded, the address may not reach here as expected.
    const auto match = call.args.size() == 1 ? form.match(call.args.first()) : QRegularExpressionMatch();
    if (!match.hasMatch())
        return malformed(call, QStringLiteral("filtro não reconhecido: %1").arg(call.args.join(QLatin1Char('/'))));
    // The captures go in list, department, printer order: "cod_lista=2 and cod_depart=5 and
    // cod_imp=1 and chk_ativo='T'" gives "2", "5", "1". Only 'T' is accepted, so a filter for
    // inactive rows is refused.
    return jsonReply(state.itensDaLista(match.captured(1), match.captured(2), match.captured(3)));
}

// Body: [{"COD_LISTA","COD_DEPART",("COD_SUBDEPART"),"COD_IMP","CHK_ATIVO"}...], maybe empty.
SimReply postListaImpressaoItem(StoreState &state, const SimCall &call)
{
    if (!call.args.isEmpty())
        return malformed(call, QStringLiteral("argumento inesperado"));
    const auto body = arrayBody(call);
    // Unlike the printers, an empty list passes and reaches gravarRoteamento as [].
    bool valid = body.has_value();
    for (const Json &row : valid ? *body : Json::array()) {
        valid = valid
                && (hasExactly(row, {"COD_LISTA", "COD_DEPART", "COD_IMP", "CHK_ATIVO"})
                    || hasExactly(row, {"COD_LISTA", "COD_DEPART", "COD_SUBDEPART", "COD_IMP", "CHK_ATIVO"}));
        // CHK_ATIVO is read only after the shape check has passed, so the key is present and holds
        // a string.
        if (valid) {
            const std::string ativo = row["CHK_ATIVO"].get<std::string>();
            // Only the exact texts "T" and "F" are accepted; "t" or "true" are refused.
            valid = ativo == "T" || ativo == "F";
        }
    }
    if (!valid)
        return malformed(call, QStringLiteral("esperada uma lista de vínculos"));
    return writeReply(state.gravarRoteamento(*body));
}

} // namespace storesim
