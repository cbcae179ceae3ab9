/*
 * Builds the Basic authorization header from the store credentials once, on the first call.
 */
#include "BaseConfigs/host_config.h"

#include "BaseConfigs/store_credentials.h"

const QString &HostConfig::auth()
{
    static const QString value = QStringLiteral("Basic ") + QString::fromLatin1(storeCredentials().toUtf8().toBase64());
    return value;
}
