/*
 * Fetches the enrolled fingerprints from the store server, reads each row into an employee code
 * and template, and hands them in order to a new BioService each for storing on the connected
 * reader. Rows read before a malformed one are still handed on. The failure is then logged, not
 * thrown; only TaskEnded passes on.
 */
#include "core/repositories/bio_repository.h"

#include "core/services/bio_service.h"
#include "core/services/store_server.h"
#include "mapClass/record_rules.h"
#include "platform/console.h"
#include "platform/errors.h"

using platform::console;

namespace {

// COD_FUN is read as a base-10 integer. An absent key becomes the text "null", which fails the
// parse and appears in the FormatError message.
qint64 employeeCode(const platform::JsonRow &row)
{
    const platform::JsonRowValue *value = row.find(u"COD_FUN");
    const QString text = value ? value->toText() : QStringLiteral("null");
    bool ok = false;
    const qint64 code = text.toLongLong(&ok, 10);
    if (!ok)
        throw platform::FormatError(QStringLiteral("COD_FUN não é um número inteiro: \"%1\"").arg(text));
    return code;
}

// One enrolled fingerprint: the employee's code and the template.
struct Digital
{
    qint64 codFun = 0;
    QString fingerprint;

    // The code is read before TEMPLATE, so a row that is wrong in both reports the code.
    static Digital fromJson(const platform::JsonRow &value)
    {
        const platform::JsonRow &row = rules::row(value);
        const qint64 code = employeeCode(row);
        return Digital{code, rules::required(row, u"TEMPLATE")};
    }
};

} // namespace

QCoro::Task<QString> BioRepository::retornaDigitais()
{
    try {
        const QUrl url = StoreServer::address(QStringLiteral("func_GetEnroll"));
        console(QStringLiteral("[BioRepository] Buscando digitais cadastradas... URL: ") + url.toString());
        const auto response = co_await StoreServer::get(url, StoreServer::kReadTimeoutMillis);
        console(QStringLiteral("[BioRepository] Status HTTP: %1").arg(response.status));

        // The rows before a bad one are still handed on, one at a time, before the failure counts.
        const auto read = rules::readRows<Digital>(StoreServer::replyJson(response));
        // A reply that is not a list stops here, before any template is handed on.
        if (!read.isArray)
            read.rethrowFailure();
        console(QStringLiteral("[BioRepository] %1 digitais recebidas do servidor").arg(read.count));
        int loaded = 0;
        for (const auto &digital : read.rows) {
            // The template itself is biometric data and never goes to the console.
            console(QStringLiteral("[BioRepository] Cadastrando digital — COD_FUN: %1").arg(digital->codFun));
            BioService bio;
            co_await bio.addDigitalAvailableReader(digital->codFun, digital->fingerprint);
            ++loaded;
        }
        // Raised only after every good row has been handed on, so the summary line below is
        // skipped when a row was bad.
        read.rethrowFailure();
        console(QStringLiteral("[BioRepository] Carregamento concluído: %1/%2 digitais cadastradas no leitor").arg(loaded).arg(read.count));
    } catch (const platform::TaskEnded &) {
        throw;
    } catch (...) {
        console(QStringLiteral("[BioRepository] ERRO ao carregar digitais: ") + platform::errorText(std::current_exception()));
    }
    co_return QString();
}
