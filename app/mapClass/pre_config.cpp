/*
 * Reads the terminals' configuration row kept on the server; every key in it is optional.
 */
#include "mapClass/pre_config.h"

namespace {

template<typename Row>
PreConfig readPreConfig(const Row &value)
{
    const auto &row = rules::row(value);
    // A key that is missing or null gives an empty text, the same as an empty string; a
    // non-string, such as FAIXA_INICIAL sent as a number, throws TypeError.
    return PreConfig{
        .id = rules::orDefault(row, u"ID"),
        .cartaoMesa = rules::orDefault(row, u"CARTAO_MESA"),
        .faixaInicial = rules::orDefault(row, u"FAIXA_INICIAL"),
        .faixaFinal = rules::orDefault(row, u"FAIXA_FINAL"),
        .imprimirAposInserir = rules::orDefault(row, u"IMPRIMIR_APOS_INSERIR"),
        .imprimirAuto = rules::orDefault(row, u"IMPRIMIR_AUTO"),
        .configJson = rules::orDefault(row, u"CONFIG_JSON"),
        .impressao = rules::orDefault(row, u"IMPRESSAO"),
    };
}

} // namespace

PreConfig PreConfig::fromJson(const platform::JsonValue &value)
{
    return readPreConfig(value);
}

PreConfig PreConfig::fromJson(const platform::JsonRow &row)
{
    return readPreConfig(row);
}
