/*
 * Builds the func_InserirComanda request that adds one item to a comanda and judges its reply.
 * body() puts the header from header() before the item from item(), both stamped from ServerClock
 * in kDatePattern. post() sends it with a timeout. When the request times out or the connection
 * drops, post() reads the comanda's lines back and looks for the sent item with isLineOf, so an
 * item that did arrive is not reported as failed. Any other failure, or a failed read-back, gives
 * the empty Outcome.
 */
#include "core/services/comanda_insert.h"

#include "BaseConfigs/func_info.h"
#include "BaseConfigs/host_config.h"
#include "core/repositories/cmd_repository.h"
#include "core/services/server_clock.h"
#include "core/services/store_server.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "utils/decimal.h"
#include "platform/async.h"

using nlohmann::ordered_json;
using platform::utf8;

namespace {

QString textOf(const ordered_json &value)
{
    // Only strings and integers have a text; floats, bools, null and missing keys read as "".
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    return {};
}

// Two numbers written as text are the same when both read as the same number ("2" and "2.000"),
// else when they are the same text.
bool sameNumber(const QString &a, const QString &b)
{
    // Trimmed first, so " 2" and "2.000" compare equal; two texts that are not both numbers must
    // match exactly.
    const auto x = decimal::number(a.trimmed());
    const auto y = decimal::number(b.trimmed());
    if (x && y)
        return *x == *y;
    return a == b;
}

// The date and time a row was stamped with: the server may keep HORA as it was sent (date and
// time) or split it into a date in DATA and a time in HORA.
std::optional<std::pair<QDate, QTime>> stampOf(const CmdProds &row)
{
    static const QStringList dateTimes{QStringLiteral("dd-MM-yyyy HH:mm:ss"), QStringLiteral("dd/MM/yyyy HH:mm:ss"),
                                       QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-ddTHH:mm:ss")};
    static const QStringList dates{QStringLiteral("dd/MM/yyyy"), QStringLiteral("dd-MM-yyyy"), QStringLiteral("yyyy-MM-dd")};
    // HORA is tried first as a whole date and time; only when it is a bare HH:mm:ss time is DATA
    // read for the date.
    const QString hora = row.hora.trimmed();
    const QString data = row.data.trimmed();
    for (const QString &format : dateTimes) {
        const QDateTime whole = QDateTime::fromString(hora, format);
        if (whole.isValid())
            return std::pair{whole.date(), whole.time()};
    }
    const QTime time = QTime::fromString(hora, QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        return std::nullopt;
    // DATA may itself hold a date and time; then its time part is dropped in favour of HORA's.
    for (const QString &format : dateTimes) {
        const QDateTime whole = QDateTime::fromString(data, format);
        if (whole.isValid())
            return std::pair{whole.date(), time};
    }
    for (const QString &format : dates) {
        const QDate date = QDate::fromString(data, format);
        if (date.isValid())
            return std::pair{date, time};
    }
    return std::nullopt;
}

} // namespace

double ComandaInsert::total() const
{
    // Price times quantity, a text that is not a number counting as 0: "12.5" × "2" gives 25.
    return decimal::numberOr0(product.vlrPrecoReal.toString()) * decimal::numberOr0(quantidade);
}

ordered_json ComandaInsert::item() const
{
    // DATA and HORA carry the same full stamp; isLineOf later reads DATA back with kDatePattern.
    const std::string when = utf8(ServerClock::now().toString(kDatePattern));
    const double value = total();
    ordered_json item = ordered_json::object();
    item["NUM_COMANDA"] = std::to_string(numComanda);
    item["DATA"] = when;
    item["HORA"] = when;
    item["CHK_BAIXA"] = "F";
    item["COD_LOJA"] = "1";
    // The two flags are sent only to switch something off; with printing or the KDS on, the key is
    // left out.
    if (!HostConfig::impAtiva)
        item["STS_IMP_ITENS"] = "N";
    if (HostConfig::notShowKds)
        item["FLG_STATUS_PREPARO"] = "N";
    item["COD_PROD"] = utf8(product.codProd);
    item["VLR_QTDE"] = utf8(quantidade);
    item["VLR_PRECO"] = utf8(product.vlrPrecoReal);
    item["VLR_TOTAL"] = utf8(decimal::shortest(value));
    // With no observations OBS is JSON null, which textOf reads as "", so a returned line matches
    // only if its obs is empty.
    if (observacoes.isEmpty())
        item["OBS"] = nullptr;
    else
        item["OBS"] = utf8(observacoes.join(QStringLiteral(", ")));
    item["COD_VEND"] = FuncInfo::codFunc;
    // The fee is 10% of the line total at two places, e.g. a total of 25 gives 2.5 written with
    // two decimals. Without both flags the key is sent as "".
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
    // MESA goes in as it is, without the text conversion the other fields get.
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
    // The order matters: post() looks for the item as the first entry of the second array.
    out.push_back(std::move(headers));
    out.push_back(std::move(items));
    return out;
}

ComandaInsert::Outcome ComandaInsert::judge(const QString &reply)
{
    // An exact text match, as in the catalogue writes; anything else is parsed below.
    if (reply == QLatin1String("{\"result\":[\"777\"]}"))
        return {true, std::nullopt};
    try {
        const platform::JsonValue parsed = platform::parseJson(reply);
        const platform::JsonValue *result = parsed.find(u"result");
        if (!result || !result->isArray() || result->items().empty())
            return {};
        const platform::JsonValue &first = result->items().front();
        // A null first result has a fixed message to check the server; a text one is shown as
        // given.
        if (first.isNull())
            return {false, QStringLiteral("Verifique o servidor!")};
        if (first.isString())
            return {false, first.text()};
    } catch (const std::exception &) {
    }
    // Non-JSON, a missing or empty result, or a first entry of another kind all give the empty
    // Outcome.
    return {};
}

bool ComandaInsert::isLineOf(const ordered_json &item, const CmdProds &row)
{
    if (!item.is_object())
        return false;
    // The stamp sent in DATA must equal the row's stamp to the second, whichever way the server
    // stored it.
    const QDateTime stamped = QDateTime::fromString(textOf(item.value("DATA", ordered_json())), kDatePattern);
    const auto stamp = stampOf(row);
    if (!stamped.isValid() || !stamp || stamp->first != stamped.date() || stamp->second != stamped.time())
        return false;
    return row.codProd == textOf(item.value("COD_PROD", ordered_json()))
           && sameNumber(row.vlrQtde, textOf(item.value("VLR_QTDE", ordered_json())))
           && row.obs == textOf(item.value("OBS", ordered_json()))
           && sameNumber(row.codVend, textOf(item.value("COD_VEND", ordered_json())));
}

QCoro::Task<ComandaInsert::Outcome> ComandaInsert::post(ordered_json body)
{
    platform::checkEffect(QStringLiteral("func_InserirComanda"));
    // The item as sent, to be looked for when no answer tells whether it was added.
    const ordered_json item = body.is_array() && body.size() == 2 && body[1].is_array() && !body[1].empty() ? body[1][0] : ordered_json();
    bool unknown = false;
    try {
        const QUrl url = StoreServer::address(QStringLiteral("func_InserirComanda"));
        const auto response = co_await StoreServer::post(url, std::move(body), kTimeoutMillis);
        co_return judge(response.text());
    } catch (const platform::TimeoutError &error) {
        platform::console(QStringLiteral("[AddProd] Sem resposta ao inserir item: ") + error.message());
        // Only a timeout or a lost connection leaves the outcome unknown; a request that failed
        // otherwise is not looked up.
        unknown = true;
    } catch (const platform::ConnectionError &error) {
        platform::console(QStringLiteral("[AddProd] Conexão perdida ao inserir item: ") + error.message());
        unknown = true;
    } catch (const std::exception &error) {
        platform::console(QStringLiteral("[AddProd] Falha ao inserir item: ") + QString::fromUtf8(error.what()));
    }
    if (!unknown || !item.is_object())
        co_return Outcome{};

    // The comanda number comes back from the item's own text; a non-number reads as 0.
    const qint64 numComanda = textOf(item.value("NUM_COMANDA", ordered_json())).toLongLong();
    std::exception_ptr failure;
    RecordList<CmdProds> rows;
    try {
        CmdRepository repository;
        rows = co_await repository.retornaJsonp(numComanda);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        platform::console(QStringLiteral("[AddProd] Itens da comanda não lidos após a falha: ") + platform::errorText(failure));
        // A failed read-back cannot confirm the item, so the insert is reported as failed even
        // though it may have arrived.
        co_return Outcome{};
    }
    for (const auto &row : rows) {
        // The first matching line counts; a line already in the comanda with the same product,
        // quantity, obs, seller and stamp would match as well.
        if (row && isLineOf(item, *row)) {
            platform::console(QStringLiteral("[AddProd] O item chegou ao servidor (linha ") + row->autonum + QStringLiteral(")."));
            co_return Outcome{true, std::nullopt};
        }
    }
    platform::console(QStringLiteral("[AddProd] O item não está na comanda."));
    co_return Outcome{};
}
