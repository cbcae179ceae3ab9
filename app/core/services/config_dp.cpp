/*
 * Reads the locally stored configuration record and copies its server address, database segment,
 * company number, scale kind and scale address into HostConfig. initializeConfigurations is the
 * entry point: it calls _loadLocalConfig, which reads the "infoReg" file, decodes it and hands the
 * row that rules::row picks to _populateConfigFromMap. Every failure on the way ends in a console
 * line and a false result, never an exception, so start-up can go on with the built-in values.
 */
#include "core/services/config_dp.h"

#include "BaseConfigs/host_config.h"
#include "mapClass/record_rules.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "utils/local_files.h"

using platform::console;
using platform::JsonValue;

bool ConfigDp::initializeConfigurations()
{
    const bool loaded = _loadLocalConfig();
    console(loaded ? QStringLiteral("Configuração carregada. Inicializando serviços do app.")
                   : QStringLiteral("Inicialização de serviços cancelada. Nenhuma configuração disponível."));
    return loaded;
}

bool ConfigDp::_loadLocalConfig()
{
    const QString text = LocalFiles().readData2(QStringLiteral("infoReg"));
    // An empty read means no record: it gives false without any console line, unlike damaged
    // content, which is logged below.
    if (text.isEmpty())
        return false;
    try {
        // "erro", the text of a missing file, fails here like any damaged content.
        const JsonValue map = platform::parseJson(text);
        _populateConfigFromMap(rules::row(map));
        console(QStringLiteral("Configuração carregada com sucesso do cache local."));
        return true;
    } catch (...) {
        // Only errors from decoding or from rules::row land here. _populateConfigFromMap catches
        // its own, so a wrong-typed value inside the record still gives true.
        console(QStringLiteral("Cache de configuração não encontrado ou inválido: ") + platform::errorText(std::current_exception()));
        return false;
    }
}

void ConfigDp::_populateConfigFromMap(const JsonValue &map)
{
    console(QStringLiteral("Populando variáveis de configuração..."));
    try {
        // "cnpj" counts only when "cnpjPrincipal" is missing or null.
        HostConfig::CNPJ = rules::present(map, u"cnpjPrincipal") ? rules::orDefault(map, u"cnpjPrincipal", QString())
                                                          : rules::orDefault(map, u"cnpj", QString());
        const JsonValue *endereco = rules::present(map, u"enderecoServer");
        // A present enderecoServer becomes text whatever its type. A missing or null one clears
        // the hostname instead of keeping the built-in value.
        HostConfig::hostname = endereco ? endereco->toText() : QString();
        HostConfig::banco = rules::orDefault(map, u"banco", QStringLiteral("T"));
        const JsonValue *tipo = rules::present(map, u"balancaTipo");
        // True only for the exact text "B". A missing key, another text or a non-text value gives
        // false without a type error.
        ballBlue = tipo && tipo->isString() && tipo->text() == QLatin1String("B");
        HostConfig::balancaMac = rules::orDefault(map, u"balancaMac", QString());

        console(QStringLiteral("[ConfigDp] HostConfig.CNPJ definido: ") + HostConfig::CNPJ);
        console(QStringLiteral("[ConfigDp] HostConfig.hostname definido: ") + HostConfig::hostname);
        console(QStringLiteral("[ConfigDp] HostConfig.banco definido: ") + HostConfig::banco);
    } catch (...) {
        console(QStringLiteral("O seguinte erro ocorreu ao popular o mapa: ") + platform::errorText(std::current_exception()));
    }
}
