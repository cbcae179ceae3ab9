/*
 * Loads, saves and reconciles the terminal's local option switches, kept in the "configs" file and
 * mirrored in HostConfig. lerConfigsLocais reads the file and sets each option, with a default for
 * a missing or null key. salvarConfigsLocais first applies aplicarDependenciasConfigs, then writes
 * what configsLocaisJson builds. Reading does not apply the dependency rules; only saving does.
 */
#include "core/services/local_options.h"

#include "BaseConfigs/host_config.h"
#include "mapClass/record_rules.h"
#include "platform/json.h"
#include "utils/local_files.h"

using platform::JsonValue;

namespace {

const QString kFile = QStringLiteral("configs");

bool flag(const JsonValue &map, QStringView key, bool fallback)
{
    const JsonValue *value = rules::present(map, key);
    // A missing or null value takes the fallback. A present value of another type goes to
    // rules::mismatch with the expected "bool?".
    if (!value)
        return fallback;
    if (!value->isBool())
        rules::mismatch(*value, u"bool?", key);
    return value->toBool();
}

} // namespace

void lerConfigsLocais()
{
    const QString content = LocalFiles().readData2(kFile);
    // The "erro" text leaves every option as it was. Other unreadable content goes to parseJson,
    // and an error there or in a flag reaches the caller, with the options before that flag
    // already set.
    if (content == QLatin1String("erro"))
        return;
    const JsonValue parsed = platform::parseJson(content);
    const JsonValue &map = rules::row(parsed);
    HostConfig::taxa = flag(map, u"taxa", false);
    HostConfig::usaTaxaServico = flag(map, u"usaTaxaServico", false);
    HostConfig::identificaVendedor = flag(map, u"identificaVendedor", false);
    HostConfig::vendedorSempre = flag(map, u"vendedorSempre", false);
    HostConfig::lista = rules::orDefault(map, u"lista", QStringLiteral("1"));
    HostConfig::sBio = flag(map, u"sBio", false);
    // impAtiva alone defaults to true; every other switch defaults to false.
    HostConfig::impAtiva = flag(map, u"impAtiva", true);
    HostConfig::bloqueDigit = flag(map, u"bloqueDigit", false);
    HostConfig::notShowKds = flag(map, u"notShowKds", false);
    HostConfig::loginCodBarras = flag(map, u"loginCodBarras", false);
    HostConfig::nfcAtivo = flag(map, u"nfcAtivo", false);
}

void aplicarDependenciasConfigs()
{
    // taxa needs usaTaxaServico, vendedorSempre needs identificaVendedor, and sBio excludes
    // loginCodBarras. Each rule only clears a switch and never sets one.
    if (!HostConfig::usaTaxaServico)
        HostConfig::taxa = false;
    if (!HostConfig::identificaVendedor)
        HostConfig::vendedorSempre = false;
    if (HostConfig::sBio)
        HostConfig::loginCodBarras = false;
}

nlohmann::ordered_json configsLocaisJson()
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["taxa"] = HostConfig::taxa;
    map["usaTaxaServico"] = HostConfig::usaTaxaServico;
    map["identificaVendedor"] = HostConfig::identificaVendedor;
    map["vendedorSempre"] = HostConfig::vendedorSempre;
    // lista is the only text entry. ordered_json keeps this insertion order in the file written.
    map["lista"] = platform::utf8(HostConfig::lista);
    map["sBio"] = HostConfig::sBio;
    map["impAtiva"] = HostConfig::impAtiva;
    map["bloqueDigit"] = HostConfig::bloqueDigit;
    map["notShowKds"] = HostConfig::notShowKds;
    map["loginCodBarras"] = HostConfig::loginCodBarras;
    map["nfcAtivo"] = HostConfig::nfcAtivo;
    return map;
}

void salvarConfigsLocais()
{
    aplicarDependenciasConfigs();
    LocalFiles().saveTempFile(configsLocaisJson(), kFile);
}
