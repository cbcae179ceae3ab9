/*
 * Reads and writes the store's shared tag table. rows fetches it through func_GetCmdRfid with a
 * filter appended to the path, and demands status 200 and an array. getComandaRfid and getMaxId
 * log any exception and turn it into Read::failed. postComandaRfid sends a one-row array and
 * reports success as a bool.
 */
#include "core/services/nfc_remote_service.h"

#include "core/services/store_server.h"
#include "platform/console.h"
#include "platform/errors.h"

#include <nlohmann/json.hpp>
#include "platform/async.h"

using platform::console;

namespace {

bool digitsOnly(const QString &text)
{
    // Empty text counts as not digits, so an empty comanda makes no request.
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// The table's rows, for status 200 and a JSON array; throws otherwise.
QCoro::Task<platform::JsonValue> rows(QString filter)
{
    // The filter goes into the path as plain text. getComandaRfid builds it only from a digit-only
    // comanda, for example "/num_comanda='42'".
    const QUrl url = StoreServer::address(QStringLiteral("func_GetCmdRfid"), QStringLiteral("/") + filter);
    const platform::HttpResponse response = co_await StoreServer::get(url, NfcRemoteService::kTimeoutMillis);
    if (response.status != 200)
        throw platform::AppError(QStringLiteral("HTTP %1").arg(response.status));
    platform::JsonValue root = StoreServer::parseReply(response);
    if (!root.isArray())
        throw platform::TypeError(QStringLiteral("resposta não é uma lista: ") + root.kindName());
    co_return root;
}

QString errorOf(const std::exception &error)
{
    if (const auto *app = dynamic_cast<const platform::AppError *>(&error))
        return app->toString();
    return QString::fromUtf8(error.what());
}

} // namespace

QCoro::Task<NfcRemoteService::Read<std::optional<platform::JsonValue>>> NfcRemoteService::getComandaRfid(QString comanda)
{
    Read<std::optional<platform::JsonValue>> out;
    if (!digitsOnly(comanda))
        co_return out;
    try {
        const platform::JsonValue list = co_await rows(QStringLiteral("num_comanda='%1'").arg(comanda));
        // An empty array leaves value empty with failed false, which is "no row yet" as opposed to
        // a failed read.
        if (!list.items().empty())
            out.value = list.items().front();
    } catch (const std::exception &error) {
        console(QStringLiteral("Erro ao buscar RFID no servidor: ") + errorOf(error));
        out.failed = true;
    }
    co_return out;
}

QCoro::Task<NfcRemoteService::Read<qint64>> NfcRemoteService::getMaxId()
{
    Read<qint64> out;
    try {
        const platform::JsonValue list = co_await rows(QStringLiteral("1=1"));
        for (const platform::JsonValue &row : list.items()) {
            const platform::JsonValue *id = row.find(u"id");
            bool ok = false;
            // The id is read as text and parsed, so a missing or unparsable id never beats the
            // starting 0. Ids "3", "x" and "12" give 12.
            const qint64 value = id ? id->toText().toLongLong(&ok) : 0;
            if (ok && value > out.value)
                out.value = value;
        }
    } catch (const std::exception &error) {
        console(QStringLiteral("Erro ao calcular Max ID no servidor: ") + errorOf(error));
        out.failed = true;
    }
    co_return out;
}

QCoro::Task<bool> NfcRemoteService::postComandaRfid(std::optional<qint64> id, bool existing, QString tagId, QString comanda)
{
    platform::checkEffect(QStringLiteral("func_PostCmdRfid"));
    nlohmann::ordered_json row = nlohmann::ordered_json::object();
    // When existing is set but no id is given, the full new-row form is sent with id 0.
    if (existing && id) {
        row["id"] = *id;
        row["serial_nfc"] = tagId.toStdString();
    } else {
        // A new row carries num_comanda, chk_ativo "T" and a null serial_rfid; its id is the
        // caller's, or 0.
        row["id"] = id.value_or(0);
        row["serial_rfid"] = nullptr;
        row["serial_nfc"] = tagId.toStdString();
        row["num_comanda"] = comanda.toStdString();
        row["chk_ativo"] = "T";
    }
    nlohmann::ordered_json body = nlohmann::ordered_json::array();
    body.push_back(std::move(row));
    try {
        const QUrl url = StoreServer::address(QStringLiteral("func_PostCmdRfid"));
        const QByteArray contentType = QByteArrayLiteral("application/json");
        const platform::HttpResponse response = co_await StoreServer::post(url, std::move(body), kTimeoutMillis, contentType);
        // A non-200 status is logged with the reply body and gives false. A failure of the request
        // itself is caught below and also gives false rather than an exception.
        if (response.status != 200) {
            console(QStringLiteral("Failed to save NFC mapping on server: %1 ").arg(response.status) + response.text());
            co_return false;
        }
        console(QStringLiteral("NFC mapping saved successfully on server"));
        co_return true;
    } catch (const std::exception &error) {
        console(QStringLiteral("Exception while saving NFC mapping on server: ") + errorOf(error));
        co_return false;
    }
}
