#pragma once
// The store-server credentials ("user:password") are a setting of the terminal, not part of the
// program: a store may change them on its server. They come from the environment variable
// QUILLO_STORE_CREDENTIALS, else from the preference "store_server_credentials", else the
// back-office system's factory default. Never log or show them.

#include <QString>

QString storeCredentials();
