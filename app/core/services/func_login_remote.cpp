/*
 * Posts a normalized badge code to the store server's login function and turns the answer into
 * either a Login or the one fixed message. fetchByBarcode runs the whole path: normalize, a POST
 * limited to 15 s, the status check, decoding, then the error keys and the employee code decide. A
 * non-200 status, an empty or error reply, a non-object row or any thrown error collapses into
 * failed(). Only TaskEnded passes out to the caller.
 */
#include "core/services/func_login_remote.h"

#include "core/services/store_server.h"
#include "platform/console.h"
#include "platform/errors.h"

#include <exception>

namespace {

FuncLoginResult failed()
{
    // Every failure gives this same text, so the attendant never learns which step went wrong.
    return FuncLoginResult{std::nullopt, FuncLoginRemote::kNaoIdentificado};
}

// The login reply carries the employee's password: only what it says about failure is logged,
// never the reply itself.
QString errorValueText(const platform::JsonValue &value)
{
    return value.isString() ? value.text() : value.kindName();
}

} // namespace

QString FuncLoginRemote::normalize(const QString &code, bool dropV)
{
    QString out;
    out.reserve(code.size());
    // These four characters go wherever they are, not only at the ends: " v 12\t34" becomes
    // "V1234", and "1234" when dropV is set.
    for (QChar c : code) {
        if (c == u'\r' || c == u'\n' || c == u'\t' || c == u' ')
            continue;
        out.append(c);
    }
    // trimmed still removes other whitespace at the ends that the loop kept, such as a form feed.
    out = out.trimmed().toUpper();
    if (dropV && out.startsWith(u'V'))
        out.remove(0, 1);
    return out;
}

QCoro::Task<FuncLoginResult> FuncLoginRemote::fetchByBarcode(QString code)
{
    try {
        const QString badge = normalize(code, true);
        nlohmann::ordered_json body = nlohmann::ordered_json::object();
        body["codigo_barras"] = platform::utf8(badge);
        const QUrl url = StoreServer::address(QStringLiteral("func_LoginFunc"));
        platform::console(QStringLiteral("[FuncLoginRemote] URL: ") + url.toString());
        const platform::HttpResponse response = co_await StoreServer::post(url, std::move(body), kTimeoutMillis);
        platform::console(QStringLiteral("[FuncLoginRemote] Status HTTP: ") + QString::number(response.status));
        if (response.status != 200)
            co_return failed();

        const platform::JsonValue parsed = StoreServer::parseReply(response);
        platform::JsonValue::Array rows;
        // A single object reply is wrapped as a one-row array, so both shapes reach the same
        // checks.
        if (parsed.isArray())
            rows = parsed.items();
        else
            rows.push_back(parsed);
        if (rows.empty())
            co_return failed();

        const platform::JsonValue &first = rows.front();
        if (!first.isObject())
            throw platform::TypeError(QStringLiteral("primeiro elemento não é um objeto (%1)").arg(first.kindName()));
        const platform::JsonValue *erro = first.find(u"Erro");
        // Either key makes the reply a failure, with "Erro" looked up first. Only its text or kind
        // name is logged.
        if (!erro)
            erro = first.find(u"error");
        if (erro) {
            platform::console(QStringLiteral("[FuncLoginRemote] Backend retornou erro: ") + errorValueText(*erro));
            co_return failed();
        }
        Login login = Login::fromJson(first);
        // An empty code or "0" means no employee was found, even though no error key came.
        if (login.codFunc.isEmpty() || login.codFunc == QLatin1String("0"))
            co_return failed();
        co_return FuncLoginResult{std::move(login), std::nullopt};
    } catch (const platform::TaskEnded &) {
        throw;
    } catch (...) {
        platform::console(QStringLiteral("[FuncLoginRemote] ERRO: ") + platform::errorText(std::current_exception()));
    }
    co_return failed();
}
