#pragma once
// What the store server says about this terminal: the store's configuration row and the range of
// comanda numbers the terminal may use. Read once at start-up; everyone reads the statics.

#include "mapClass/configs.h"

#include <QCoroTask>
#include <memory>

class ConfigService
{
public:
    ConfigService() = default;
    Q_DISABLE_COPY_MOVE(ConfigService)

    // Every field null until the first read.
    static inline std::shared_ptr<const Configs> configs = std::make_shared<const Configs>();
    // 1 to 100000 until the server has told otherwise.
    static inline int faixaInicial = 1;
    static inline int faixaFinal = 100000;

    // Reads "func_GetConfiguracao"; the last row becomes `configs`, no row leaves it as it was.
    QCoro::Task<> retornaConfigs();
    // Reads "func_GetConfigMobile"; the first row gives the range. No row, or a bound that is not
    // an integer, fails.
    QCoro::Task<> retornaConfig();
};
