#include "core/repositories/bio_repository.h"

#include "core/services/bio_service.h"
#include "core/services/store_server.h"
#include "mapClass/record_rules.h"
#include "platform/console.h"
#include "platform/errors.h"

using platform::console;
using platform::JsonValue;

namespace {

int employeeCode(const JsonValue &row)
{
    const JsonValue *value = row.find(u"COD_FUN");
    const QString text = value ? value->toText() : QStringLiteral("null");
    bool ok = false;
    const int code = text.toInt(&ok, 10);
    if (!ok)
        throw platform::FormatError(QStringLiteral("COD_FUN não é um número inteiro: \"%1\"").arg(text));
    return code;
}

} // namespace

QCoro::Task<QString> BioRepository::retornaDigitais()
{
    try {
        const QUrl url = StoreServer::address(QStringLiteral("func_GetEnroll"));
        console(QStringLiteral("[BioRepository] Buscando digitais cadastradas... URL: ") + url.toString());
        const auto response = co_await StoreServer::get(url, StoreServer::kReadTimeoutMillis);
        console(QStringLiteral("[BioRepository] Status HTTP: %1").arg(response.status));

        const JsonValue body = StoreServer::parseReply(response);
        const auto &rows = rules::rows(body);
        console(QStringLiteral("[BioRepository] %1 digitais recebidas do servidor").arg(rows.size()));
        int loaded = 0;
        for (const auto &element : rows) {
            const JsonValue &row = rules::row(element);
            const int code = employeeCode(row);
            QString fingerprint = rules::required(row, u"TEMPLATE");
            // The template itself is biometric data and never goes to the console.
            console(QStringLiteral("[BioRepository] Cadastrando digital — COD_FUN: %1").arg(code));
            co_await BioService::addDigitalAvailableReader(code, std::move(fingerprint));
            ++loaded;
        }
        console(QStringLiteral("[BioRepository] Carregamento concluído: %1/%2 digitais cadastradas no leitor").arg(loaded).arg(rows.size()));
    } catch (...) {
        console(QStringLiteral("[BioRepository] ERRO ao carregar digitais: ") + platform::errorText(std::current_exception()));
    }
    co_return QString();
}
