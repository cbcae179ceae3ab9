/*
 * Implements the map and value types that carry channel data. ValueMap keeps its entries in a
 * vector and scans it linearly, matching keys with Value equality. Value reads its variant without
 * converting between kinds. Equality and qHash agree with each other: integers compare by their
 * 64-bit value whatever their width, and maps compare and hash regardless of entry order.
 */
#include "value.h"

#include <QHashFunctions>
#include <algorithm>
#include <cmath>

namespace engine {

// ---- ValueMap -------------------------------------------------------------------------------

ValueMap::ValueMap(std::initializer_list<Entry> entries)
{
    // Going through insert means a key repeated in the list keeps its first position and takes the
    // last value given for it.
    for (const Entry &entry : entries)
        insert(entry.first, entry.second);
}

void ValueMap::insert(const Value &key, const Value &value)
{
    // Keys match by Value equality, so an int32 1 finds an int64 1. An existing key is overwritten
    // in place and keeps its position.
    for (Entry &entry : m_entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    m_entries.emplace_back(key, value);
}

bool ValueMap::remove(const Value &key)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&key](const Entry &entry) { return entry.first == key; });
    if (it == m_entries.end())
        return false;
    m_entries.erase(it);
    return true;
}

const Value *ValueMap::find(const Value &key) const
{
    for (const Entry &entry : m_entries) {
        if (entry.first == key)
            return &entry.second;
    }
    return nullptr;
}

bool ValueMap::contains(const Value &key) const
{
    return find(key) != nullptr;
}

Value ValueMap::value(const Value &key) const
{
    const Value *found = find(key);
    return found ? *found : Value();
}

// No duplicate scan is done, so the key must be new. A repeated key would leave two entries, of
// which find only ever sees the first.
void ValueMap::appendUnchecked(Value key, Value value)
{
    m_entries.emplace_back(std::move(key), std::move(value));
}

void ValueMap::reserve(qsizetype count)
{
    m_entries.reserve(std::size_t(count));
}

// Order-free: the sizes must match, and each key of a must be found in b with an equal value.
bool operator==(const ValueMap &a, const ValueMap &b)
{
    if (a.size() != b.size())
        return false;
    for (const ValueMap::Entry &entry : a) {
        const Value *other = b.find(entry.first);
        if (!other || !(*other == entry.second))
            return false;
    }
    return true;
}

// ---- Value ----------------------------------------------------------------------------------

namespace {

// A held T is returned as is; any other kind gives a default-constructed T, which is how the typed
// reads refuse other kinds.
template<typename T, typename Variant>
T valueOr(const Variant &data)
{
    if (const T *held = std::get_if<T>(&data))
        return *held;
    return T();
}

} // namespace

bool Value::toBool() const { return valueOr<bool>(m_data); }

qint32 Value::toInt32() const
{
    // The value is cut to its low 32 bits through unsigned types, so 0x100000005 gives 5 and -1
    // stays -1.
    if (isInt64())
        return qint32(quint32(quint64(std::get<qint64>(m_data)) & 0xFFFFFFFFu));
    return valueOr<qint32>(m_data);
}

qint64 Value::toInt64() const
{
    if (isInt32())
        return std::get<qint32>(m_data);
    return valueOr<qint64>(m_data);
}

double Value::toDouble() const { return valueOr<double>(m_data); }
QString Value::toString() const { return valueOr<QString>(m_data); }
QByteArray Value::toUint8List() const { return valueOr<QByteArray>(m_data); }
QList<qint32> Value::toInt32List() const { return valueOr<QList<qint32>>(m_data); }
QList<qint64> Value::toInt64List() const { return valueOr<QList<qint64>>(m_data); }
QList<double> Value::toFloat64List() const { return valueOr<QList<double>>(m_data); }
QList<float> Value::toFloat32List() const { return valueOr<QList<float>>(m_data); }

const ValueList &Value::toList() const
{
    // The result is a reference, so a value that is no list answers with a static empty list
    // rather than a temporary.
    static const ValueList empty;
    const ValueList *held = std::get_if<ValueList>(&m_data);
    return held ? *held : empty;
}

const ValueMap &Value::toMap() const
{
    static const ValueMap empty;
    const ValueMap *held = std::get_if<ValueMap>(&m_data);
    return held ? *held : empty;
}

Value Value::find(const QString &key) const
{
    const ValueMap *map = std::get_if<ValueMap>(&m_data);
    // The key is wrapped as a text Value, so entries under integer or other keys are never
    // matched.
    return map ? map->value(Value(key)) : Value();
}

bool operator==(const Value &a, const Value &b)
{
    // Integers of either width compare as int64, so Value(1) equals Value(1LL). Any other pair
    // compares variants, so the int 1 and the double 1.0 differ.
    if (a.isInteger() && b.isInteger())
        return a.toInt64() == b.toInt64();
    return a.m_data == b.m_data;
}

size_t qHash(const Value &value, size_t seed)
{
    QtPrivate::QHashCombine combine;
    // Both widths hash the tag Int64 and their int64 value, keeping equal integers equal in hash.
    size_t hash = combine(seed, int(value.isInteger() ? Value::Type::Int64 : value.type()));
    switch (value.type()) {
    case Value::Type::Null:
        return hash;
    case Value::Type::Bool:
        return combine(hash, value.toBool());
    case Value::Type::Int32:
    case Value::Type::Int64:
        return combine(hash, value.toInt64());
    case Value::Type::Double: {
        const double number = value.toDouble();
        return combine(hash, number == 0.0 ? 0.0 : number); // 0.0 and -0.0 are equal
    }
    case Value::Type::String:
        return combine(hash, value.toString());
    case Value::Type::Uint8List:
        return combine(hash, value.toUint8List());
    case Value::Type::Int32List:
        return combine(hash, value.toInt32List());
    case Value::Type::Int64List:
        return combine(hash, value.toInt64List());
    case Value::Type::Float64List:
        return combine(hash, value.toFloat64List());
    case Value::Type::Float32List:
        return combine(hash, value.toFloat32List());
    case Value::Type::List:
        // Element hashes are folded in order, just as list equality depends on order.
        for (const Value &element : value.toList())
            hash = combine(hash, qHash(element, seed));
        return hash;
    case Value::Type::Map: {
        // Order-free, like map equality.
        size_t entries = 0;
        for (const ValueMap::Entry &entry : value.toMap())
            entries += combine(qHash(entry.first, seed), qHash(entry.second, seed));
        return combine(hash, entries);
    }
    }
    return hash;
}

} // namespace engine
