/*
 * Small helpers that turn a simulator reply body into storesim::Json and read values back as Qt
 * types. None of them fails a test: a body that does not parse becomes a discarded value, and a
 * value that is not a string becomes an empty QString.
 */
#pragma once

#include <jsonread.h>

#include <QByteArray>
#include <QStringList>

// JSON helpers shared by the simulator's tests.

inline storesim::Json parsed(const QByteArray &body)
{
    const auto json = storesim::readJson(std::string_view(body.constData(), size_t(body.size())));
    return json ? *json : storesim::Json(storesim::Json::value_t::discarded);
}

inline bool isJson(const QByteArray &body)
{
    return storesim::readJson(std::string_view(body.constData(), size_t(body.size()))).has_value();
}

inline QStringList keysOf(const storesim::Json &object)
{
    QStringList keys;
    for (const auto &[key, value] : object.items())
        keys << QString::fromStdString(key);
    return keys;
}

inline QString text(const storesim::Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}
