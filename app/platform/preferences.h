#pragma once
// Key-value preferences (texts, integers, booleans), held in memory and written through to
// "preferences.json" in the application-support folder on every change. A number that is not a
// whole one (500.5, 1e12) is kept as such: no getter reads it, and it is written back as it was.
// A file that cannot be read is moved aside to "preferences.json.bad" before anything is written.

#include <QHash>
#include <QString>
#include <optional>
#include <variant>

namespace platform {

class Preferences
{
public:
    static Preferences &instance();

    std::optional<QString> getString(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    // Whether a value of any type is stored under `key`: a getter's none for a key that is
    // present means the value has another type.
    bool contains(const QString &key) const;

    // Each setter stores the value and writes the file; false when the file could not be written
    // (the value is kept in memory all the same).
    bool setString(const QString &key, const QString &value);
    bool setInt(const QString &key, qint64 value);
    bool setBool(const QString &key, bool value);
    bool remove(const QString &key);

    // Forgets the memory copy so the next read loads the file again (tests, folder changes).
    void reload();

private:
    using Value = std::variant<QString, qint64, bool, double>;
    Preferences() = default;
    void ensureLoaded() const;
    bool write() const;
    QString filePath() const;

    mutable bool m_loaded = false;
    // The damaged file could not be moved aside: writing would lose it.
    mutable bool m_damagedInPlace = false;
    mutable QHash<QString, Value> m_values;
};

} // namespace platform
