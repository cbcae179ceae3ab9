/*
 * Builds the JSON rows of the catalogue set-up and posts them to the store server. Every write
 * runs through write(), which checks the effect, posts and hands the reply text to judge(). Rows
 * are built by the static builders and wrapped in one-element arrays by single() where the
 * endpoint takes one row. All values are sent as JSON text, numbers included.
 */
#include "core/services/catalog_admin.h"

#include "core/services/store_server.h"
#include "platform/errors.h"
#include "platform/async.h"

using nlohmann::ordered_json;

namespace {

std::string str(const QString &text)
{
    // Converts to UTF-8 text for the JSON row.
    return text.toStdString();
}

QCoro::Task<CatalogWrite> write(QUrl url, ordered_json body)
{
    // Checked before any request, so a blocked write sends nothing.
    platform::checkEffect(QStringLiteral("A gravação do catálogo"));
    const auto response = co_await StoreServer::post(std::move(url), std::move(body));
    // Only the reply text is judged; the HTTP status is not looked at here.
    co_return CatalogAdmin::judge(response.text());
}

ordered_json single(ordered_json row)
{
    // The endpoints take arrays even for one row: a row r is sent as [r].
    ordered_json body = ordered_json::array();
    body.push_back(std::move(row));
    return body;
}

} // namespace

CatalogWrite CatalogAdmin::judge(const QString &body)
{
    CatalogWrite out;
    // An exact text match: the same JSON with spaces or extra keys is not a success, and falls to
    // the parse below.
    out.ok = body == kSucesso;
    if (out.ok)
        return out;
    try {
        const platform::JsonValue answer = platform::parseJson(body);
        const platform::JsonValue *result = answer.find(u"result");
        if (result && result->isArray() && !result->items().empty() && result->items().front().isString()
            && result->items().front().text() != QLatin1String("777"))
            out.message = result->items().front().text();
    } catch (const std::exception &) {
        // Not JSON (an error page): a failure without a message of the server's.
    }
    return out;
}

ordered_json CatalogAdmin::novaCategoria(const QString &descricao, const QString &imagem)
{
    ordered_json row = ordered_json::object();
    row["DESCRICAO"] = str(descricao);
    row["IMAGEM_BASE64"] = str(imagem);
    row["CHK_ATIVO"] = "T";
    // A new category is always active and sent with order "1".
    row["ORDEM"] = "1";
    return row;
}

ordered_json CatalogAdmin::categoriaAlterada(const QString &codCategoria, const QString &descricao,
                                             const std::optional<QString> &imagem, bool ativo, const QString &ordem)
{
    ordered_json row = ordered_json::object();
    row["COD_CATEGORIA"] = str(codCategoria);
    row["DESCRICAO"] = str(descricao);
    // Without an image the key is still sent, as JSON null, not left out.
    row["IMAGEM_BASE64"] = imagem ? ordered_json(str(*imagem)) : ordered_json(nullptr);
    row["CHK_ATIVO"] = ativo ? "T" : "F";
    row["ORDEM"] = str(ordem);
    return row;
}

ordered_json CatalogAdmin::linkRows(const std::vector<qint64> &codes, const QString &categoria)
{
    ordered_json rows = ordered_json::array();
    for (const qint64 code : codes) {
        ordered_json row = ordered_json::object();
        // Product codes go as decimal text, e.g. 1234 becomes "1234". An empty list yields [],
        // which alteItemSub would post as is.
        row["COD_PROD"] = std::to_string(code);
        row["COD_CATEGORIA"] = str(categoria);
        rows.push_back(std::move(row));
    }
    return rows;
}

QCoro::Task<CatalogWrite> CatalogAdmin::postCategoria(ordered_json row)
{
    QUrl url = StoreServer::address(QStringLiteral("func_PostCategorias"));
    ordered_json body = single(std::move(row));
    co_return co_await write(std::move(url), std::move(body));
}

QCoro::Task<CatalogWrite> CatalogAdmin::alteItemSub(ordered_json rows)
{
    QUrl url = StoreServer::address(QStringLiteral("func_PostProdutos"));
    co_return co_await write(std::move(url), std::move(rows));
}

QCoro::Task<RecordList<Depart>> CatalogAdmin::retornaDerpart()
{
    // A read, so no effect check; what readAll and replyJson reject reaches the caller.
    const auto response = co_await StoreServer::get(StoreServer::address(QStringLiteral("func_GetDepartamentos")));
    co_return rules::readAll<Depart>(StoreServer::replyJson(response));
}

QCoro::Task<CatalogWrite> CatalogAdmin::addObsPre(QString observacao, QString idDepartamento)
{
    ordered_json row = ordered_json::object();
    row["OBSERVACAO"] = str(observacao);
    row["ID_DEPARTAMENTO"] = str(idDepartamento);
    // This address is built with a trailing "/", unlike desativaObs below for the same endpoint.
    QUrl url = StoreServer::address(QStringLiteral("func_PostObservacoes"), QStringLiteral("/"));
    ordered_json body = single(std::move(row));
    co_return co_await write(std::move(url), std::move(body));
}

QCoro::Task<CatalogWrite> CatalogAdmin::desativaObs(QString codObs)
{
    ordered_json row = ordered_json::object();
    row["COD_OBS"] = str(codObs);
    // Observations are switched off by posting CHK_ATIVO "F" for their code.
    row["CHK_ATIVO"] = "F";
    QUrl url = StoreServer::address(QStringLiteral("func_PostObservacoes"));
    ordered_json body = single(std::move(row));
    co_return co_await write(std::move(url), std::move(body));
}
