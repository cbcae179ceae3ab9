#pragma once

#include "jsonread.h"

#include <QString>

#include <optional>
#include <vector>

namespace storesim {

// A product of the seed: the row exactly as the store answers it, plus its product type,
// which the store filters on but never sends.
struct SeedProduct
{
    int tipo = 0;
    Json row;
};

// The store as it stands when the simulator starts or is reset. Every table except the
// products and the comandas is held in the form the store answers it.
struct Seed
{
    Json funcionarios = Json::array();
    Json categorias = Json::array();
    std::vector<SeedProduct> produtos;
    Json barrasVinculadas = Json::array();
    Json taras = Json::array();
    Json digitais = Json::array();
    Json observacoes = Json::array();
    Json configuracao = Json::array();
    Json configMobile = Json::array();
    // Printers and print lists, rows as the store answers them.
    Json impressoras = Json::array();
    Json listasImpressao = Json::array();
    // The printers the server's Windows reports ({nome}), departments ({COD_DEPART, DESCRICAO}),
    // subdepartments ({cod_depart, cod_subdepart, dsc_subdepart, id_subdepartamento}) and the
    // print routing ({COD_LISTA, COD_DEPART, COD_SUBDEPART (absent in a department's own row),
    // COD_IMP, CHK_ATIVO}). All values text.
    Json impressorasWindows = Json::array();
    Json departamentos = Json::array();
    Json subdepartamentos = Json::array();
    Json roteamentoImpressao = Json::array();
    // The maker's version announcement (not a store table): the rows its version service answers.
    Json versaoApp = Json::array();
    // Open comandas: header keys (DOCUMENTO, NUM_COMANDA, DATA, HORA, MESA, CONTATO) and
    // "itens", a list of item rows.
    Json comandas = Json::array();
    // NFC tag links of func_GetCmdRfid: id, serial_rfid, serial_nfc, num_comanda, chk_ativo.
    Json cmdRfid = Json::array();
};

// Reads a seed file. Gives nothing, with the reason in `error`, when the file cannot be read
// or does not have the expected shape.
std::optional<Seed> loadSeed(const QString &path, QString *error);
std::optional<Seed> parseSeed(std::string_view text, QString *error);

// Writes a seed back to JSON (used by the large-store generator).
Json seedToJson(const Seed &seed);

// The demo store compiled into the program.
inline constexpr auto demoSeedPath = ":/store-sim/demo-store.json";

} // namespace storesim
