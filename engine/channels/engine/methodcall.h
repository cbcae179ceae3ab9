#pragma once

#include <engine/value.h>

#include <QString>

namespace engine {

// A call on a method channel: a method name and one argument value.
struct MethodCall
{
    QString method;
    Value arguments;

    friend bool operator==(const MethodCall &a, const MethodCall &b) = default;
};

} // namespace engine
