#include "core/services/comanda_insert.h"

#include "BaseConfigs/func_info.h"
#include "BaseConfigs/host_config.h"
#include "core/services/server_clock.h"
#include "core/services/store_server.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "utils/decimal.h"

using nlohmann::ordered_json;
using platform::utf8;

double ComandaInsert::total() const
{
    return decimal::numberOr0(product.vlrPrecoReal.toString()) * decimal::numberOr0(quantidade);
}

ordered_json ComandaInsert::item() const
{
    const std::string when = utf8(ServerClock::now().toString(kDatePattern));
    const double value = total();
    ordered_json item = ordered_json::object();
    item["NUM_COMANDA"] = std::to_string(numComanda);
    item["DATA"] = when;
    item["HORA"] = when;
    item["CHK_BAIXA"] = "F";
    item["COD_LOJA"] = "1";
    if (!HostConfig::impAtiva)
        item["STS_IMP_ITENS"] = "N";
    if (HostConfig::notShowKds)
        item["FLG_STATUS_PREPARO"] = "N";
    item["COD_PROD"] = utf8(product.codProd);
    item["VLR_QTDE"] = utf8(quantidade);
    item["VLR_PRECO"] = utf8(product.vlrPrecoReal);
    item["VLR_TOTAL"] = utf8(decimal::shortest(value));
    if (observacoes.isEmpty())
        item["OBS"] = nullptr;
    else
        item["OBS"] = utf8(observacoes.join(QStringLiteral(", ")));
    item["COD_VEND"] = FuncInfo::codFunc;
    item["ACRESCIMO"] = (HostConfig::usaTaxaServico && HostConfig::taxa) ? utf8(decimal::format(value * 0.1, 2)) : std::string();
    return item;
}

ordered_json ComandaInsert::header() const
{
    const std::string when = utf8(ServerClock::now().toString(kDatePattern));
    ordered_json header = ordered_json::object();
    header["NUM_COMANDA"] = std::to_string(numComanda);
    header["CHK_BAIXA"] = "F";
    header["COD_LOJA"] = "1";
    header["FLG_TIPO_DOC"] = "C";
    header["DATA"] = when;
    header["HORA"] = when;
    header["CONTATO"] = "";
    header["MESA"] = mesa;
    return header;
}

ordered_json ComandaInsert::body() const
{
    ordered_json items = ordered_json::array();
    items.push_back(item());
    ordered_json headers = ordered_json::array();
    headers.push_back(header());
    ordered_json out = ordered_json::array();
    out.push_back(std::move(headers));
    out.push_back(std::move(items));
    return out;
}

ComandaInsert::Outcome ComandaInsert::judge(const QString &reply)
{
    if (reply == QLatin1String("{\"result\":[\"777\"]}"))
        return {true, std::nullopt};
    try {
        const platform::JsonValue parsed = platform::parseJson(reply);
        const platform::JsonValue *result = parsed.find(u"result");
        if (!result || !result->isArray() || result->items().empty())
            return {};
        const platform::JsonValue &first = result->items().front();
        if (first.isNull())
            return {false, QStringLiteral("Verifique o servidor!")};
        if (first.isString())
            return {false, first.text()};
    } catch (const std::exception &) {
    }
    return {};
}

QCoro::Task<ComandaInsert::Outcome> ComandaInsert::post(ordered_json body)
{
    try {
        const QUrl url = StoreServer::address(QStringLiteral("func_InserirComanda"));
        const auto response = co_await StoreServer::post(url, std::move(body), kTimeoutMillis);
        co_return judge(response.text());
    } catch (const std::exception &error) {
        platform::console(QStringLiteral("[AddProd] Falha ao inserir item: ") + QString::fromUtf8(error.what()));
    }
    co_return Outcome{};
}
