#include "core/services/imp_service.h"

#include "BaseConfigs/host_config.h"
#include "core/services/store_server.h"

namespace {

const QString kNothingToPrint = QStringLiteral("Nenhum produto encontrado para impressão!");

} // namespace

QCoro::Task<QString> ImpService::impFinalizar(QString numComanda)
{
    bool ok = false;
    const qlonglong number = numComanda.trimmed().toLongLong(&ok);
    if (!ok || number < 1)
        co_return kNothingToPrint;
    const QString suffix = QStringLiteral("/0/%1/%2").arg(number).arg(HostConfig::lista);
    const QUrl url = StoreServer::address(QStringLiteral("func_ImprimirCozinha"), suffix);
    const platform::HttpResponse response = co_await StoreServer::get(url);
    const QString body = response.text();
    if (body == QStringLiteral(R"({"result":["777"]})"))
        co_return QStringLiteral("Impressão enviada!");
    if (body == QStringLiteral(R"({"result":["Erro ao imprimir cozinha: Nenhum item a imprimir neste documento."]})"))
        co_return kNothingToPrint;
    co_return QStringLiteral("Falha ao enviar a impressão, favor tentar novamente!");
}
