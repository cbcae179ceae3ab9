#pragma once
// What the store server says about this terminal: the store's configuration row and the range of
// comanda numbers the terminal may use. Read once at start-up; everyone reads the statics.

#include "mapClass/configs.h"
#include "mapClass/pre_config.h"

#include <QCoroTask>
#include <memory>

class ConfigService
{
public:
    ConfigService() = default;
    Q_DISABLE_COPY_MOVE(ConfigService)

    // Every field null until the first read.
    static inline std::shared_ptr<const Configs> configs = std::make_shared<const Configs>();
    // 1 to 100000 until the server has told otherwise. 64-bit: a store may number its comandas
    // past 2147483647.
    static inline qint64 faixaInicial = 1;
    static inline qint64 faixaFinal = 100000;

    // Reads "func_GetConfiguracao"; the last row becomes `configs`, no row leaves it as it was.
    QCoro::Task<> retornaConfigs();
    // Reads "func_GetConfigMobile"; the first row gives the range. No row, or a bound that is not
    // an integer, fails.
    QCoro::Task<> retornaConfig();

    // Takes the range from the first configuration row; throws FormatError, leaving the range as it
    // was, when a bound is not a decimal integer.
    static void setFaixa(const PreConfig &row);
};
