#pragma once
// Reads the configuration record "infoReg" (store server, database segment, company, scale kind)
// into HostConfig. A terminal without a usable record keeps the built-in values.

#include "platform/json.h"

class ConfigDp
{
public:
    // True when the record was read. Never fails.
    bool initializeConfigurations();

    bool _loadLocalConfig();
    // Copies the keys of one decoded record into HostConfig, in a fixed order. A value of the
    // wrong type stops the copy there: what was copied before stays. Never fails.
    void _populateConfigFromMap(const platform::JsonValue &map);
};
