#pragma once
// The values that cross a method channel: the types the standard codec can carry, nothing more.

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class Value;
class ValueMap;

using ValueList = QList<Value>;

// A map from value to value that keeps its entries in insertion order. Inserting an existing key
// replaces its value in place. Lookups are linear: channel maps hold a handful of entries.
// (Defined before Value, which holds it; its members that need a whole Value come after it.)
class ValueMap
{
public:
    using Entry = std::pair<Value, Value>;
    using const_iterator = std::vector<Entry>::const_iterator;

    ValueMap() = default;
    ValueMap(std::initializer_list<Entry> entries);

    void insert(const Value &key, const Value &value);
    bool remove(const Value &key);
    bool contains(const Value &key) const;
    // The value under `key`, or a null value when it is absent.
    Value value(const Value &key) const;
    const Value *find(const Value &key) const;

    qsizetype size() const;
    bool isEmpty() const;
    const_iterator begin() const;
    const_iterator end() const;
    const Entry &at(qsizetype index) const;

    // The decoder's fast path: adds an entry whose key it already knows to be new.
    void appendUnchecked(Value key, Value value);
    void reserve(qsizetype count);

    // Same entries, in any order.
    friend bool operator==(const ValueMap &a, const ValueMap &b);

private:
    std::vector<Entry> m_entries;
};

class Value
{
public:
    enum class Type {
        Null,
        Bool,
        Int32,
        Int64,
        Double,
        String,
        Uint8List,
        Int32List,
        Int64List,
        Float64List,
        Float32List,
        List,
        Map,
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool value) : m_data(value) {}
    Value(int value) : m_data(qint32(value)) {}
    Value(long value) : m_data(qint64(value)) {}
    Value(long long value) : m_data(qint64(value)) {}
    Value(unsigned int value) : m_data(qint64(value)) {}
    Value(double value) : m_data(value) {}
    Value(const QString &value) : m_data(value) {}
    Value(const char *utf8) : m_data(QString::fromUtf8(utf8)) {}
    Value(const QByteArray &bytes) : m_data(bytes) {}
    Value(const QList<qint32> &values) : m_data(values) {}
    Value(const QList<qint64> &values) : m_data(values) {}
    Value(const QList<double> &values) : m_data(values) {}
    Value(const QList<float> &values) : m_data(values) {}
    Value(const ValueList &values) : m_data(values) {}
    Value(const ValueMap &map) : m_data(map) {}

    Type type() const { return Type(m_data.index()); }

    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInt32() const { return type() == Type::Int32; }
    bool isInt64() const { return type() == Type::Int64; }
    // Either integer width.
    bool isInteger() const { return isInt32() || isInt64(); }
    bool isDouble() const { return type() == Type::Double; }
    bool isString() const { return type() == Type::String; }
    bool isUint8List() const { return type() == Type::Uint8List; }
    bool isInt32List() const { return type() == Type::Int32List; }
    bool isInt64List() const { return type() == Type::Int64List; }
    bool isFloat64List() const { return type() == Type::Float64List; }
    bool isFloat32List() const { return type() == Type::Float32List; }
    bool isList() const { return type() == Type::List; }
    bool isMap() const { return type() == Type::Map; }

    // Typed reads. None of them converts between kinds: a value of another type gives false, 0,
    // an empty text or an empty container. Only the two integer widths read as each other.
    bool toBool() const;
    qint32 toInt32() const;   // an int64 gives its low 32 bits
    qint64 toInt64() const;
    double toDouble() const;
    QString toString() const;
    QByteArray toUint8List() const;
    QList<qint32> toInt32List() const;
    QList<qint64> toInt64List() const;
    QList<double> toFloat64List() const;
    QList<float> toFloat32List() const;
    const ValueList &toList() const;
    const ValueMap &toMap() const;

    // For a map: the value under the text key, else a null value (also when this is no map).
    Value find(const QString &key) const;

    // Integers are equal by value whatever their width; every other kind only equals its own.
    // Maps are equal when they hold the same entries, in any order.
    friend bool operator==(const Value &a, const Value &b);

private:
    // The alternatives are in the order of Type.
    std::variant<std::monostate, bool, qint32, qint64, double, QString, QByteArray, QList<qint32>,
                 QList<qint64>, QList<double>, QList<float>, ValueList, ValueMap>
        m_data;
};

// Consistent with operator==, so values can key a QHash.
size_t qHash(const Value &value, size_t seed = 0);

inline qsizetype ValueMap::size() const { return qsizetype(m_entries.size()); }
inline bool ValueMap::isEmpty() const { return m_entries.empty(); }
inline ValueMap::const_iterator ValueMap::begin() const { return m_entries.begin(); }
inline ValueMap::const_iterator ValueMap::end() const { return m_entries.end(); }
inline const ValueMap::Entry &ValueMap::at(qsizetype index) const { return m_entries[std::size_t(index)]; }

} // namespace engine
