#pragma once
// What the scan tests that talk to the store simulator read from its request log.

#include "storesimfixture.h"

#include <QString>
#include <QStringList>

namespace scantest {

// The bodies of the logged requests whose path names `function`, in the order they came.
inline QStringList bodiesOf(const storesim::Json &requests, const QString &function)
{
    QStringList out;
    for (const auto &entry : requests) {
        const QString path = QString::fromStdString(entry.value("path", std::string()));
        if (path.contains(function))
            out << QString::fromStdString(entry.value("body", std::string()));
    }
    return out;
}

} // namespace scantest
