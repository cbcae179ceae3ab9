/*
 * Supplies QTest::toString overloads in namespace engine, which argument-dependent lookup finds,
 * so that failed QCOMPARE calls on Value and MethodResult print the numeric kind and the standard
 * codec's bytes as spaced hex.
 */
#pragma once
// Readable failure output for Qt Test comparisons of channel values.

#include <engine/methodresult.h>
#include <engine/standardcodec.h>
#include <engine/value.h>

#include <QTest>

namespace engine {

inline char *toString(const Value &value)
{
    return QTest::toString(QStringLiteral("Value(type %1, bytes %2)")
                               .arg(int(value.type()))
                               .arg(QString::fromLatin1(StandardCodec::encode(value).toHex(' '))));
}

// An absent error message prints as <null>.
inline char *toString(const MethodResult &result)
{
    return QTest::toString(QStringLiteral("MethodResult(kind %1, value %2, code %3, message %4)")
                               .arg(int(result.kind()))
                               .arg(QString::fromLatin1(StandardCodec::encode(result.value()).toHex(' ')))
                               .arg(result.errorCode(), result.errorMessage().value_or("<null>")));
}

} // namespace engine
