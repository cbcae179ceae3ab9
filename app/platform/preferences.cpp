/*
 * Keeps the preferences in one hash, loaded lazily from the JSON file. Every getter and setter
 * first calls ensureLoaded(), which reads the file once and again only after reload() clears the
 * flag. Each setter changes the hash and then has write() store the whole hash, keys sorted,
 * through QSaveFile. A file that fails to parse is renamed to .bad. If that rename fails,
 * m_damagedInPlace stops every write.
 */
#include "platform/preferences.h"

#include "platform/console.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/json.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace platform {

Preferences &Preferences::instance()
{
    static Preferences preferences;
    return preferences;
}

QString Preferences::filePath() const
{
    return Folders::appSupport() + QStringLiteral("/preferences.json");
}

void Preferences::ensureLoaded() const
{
    if (m_loaded)
        return;
    // Set before reading, so a missing or damaged file is not retried on every call; only reload()
    // clears it.
    m_loaded = true;
    m_damagedInPlace = false;
    m_values.clear();
    QFile file(filePath());
    // A missing or unreadable file simply leaves empty preferences, with no error.
    if (!file.open(QIODevice::ReadOnly))
        return;
    try {
        const JsonValue root = parseJson(file.readAll());
        if (!root.isObject())
            throw TypeError(QStringLiteral("o arquivo de preferências não é um objeto JSON"));
        // Values of other JSON kinds (null, arrays, objects) are dropped and so disappear from the
        // file at the next write.
        for (const auto &[key, value] : root.members()) {
            if (value.isString()) {
                m_values.insert(key, value.text());
            } else if (value.isBool()) {
                m_values.insert(key, value.toBool());
            } else if (value.isNumber()) {
                // A whole number is an integer; any other keeps its kind, so a reader of integers
                // sees a value of another type instead of a made-up 0.
                bool whole = false;
                // The number's text decides: "42" parses whole and is stored as qint64, while
                // "500.5" or "1e12" fails toLongLong and is stored as a double.
                const qint64 integer = value.text().toLongLong(&whole);
                if (whole)
                    m_values.insert(key, integer);
                else
                    m_values.insert(key, value.text().toDouble());
            }
        }
    } catch (const std::exception &error) {
        // A damaged store must not stop the terminal: start from empty preferences, but keep the
        // file (tag links, printer choice, credentials) for whoever can mend it.
        file.close();
        m_values.clear();
        const QString aside = filePath() + QStringLiteral(".bad");
        // Any older .bad file is removed first, because QFile::rename does not replace an existing
        // file.
        QFile::remove(aside);
        if (QFile::rename(filePath(), aside)) {
            console(QStringLiteral("[Preferences] arquivo de preferências ilegível, guardado em ") + aside
                    + QStringLiteral("; começando sem preferências: ") + QString::fromUtf8(error.what()));
        } else {
            // Not moved: from now on writes are refused, while reads still see the empty
            // preferences.
            m_damagedInPlace = true;
            console(QStringLiteral("[Preferences] arquivo de preferências ilegível e não movido, nada será gravado nele: ")
                    + QString::fromUtf8(error.what()));
        }
    }
}

bool Preferences::write() const
{
    auto root = nlohmann::ordered_json::object();
    QStringList keys = m_values.keys();
    keys.sort();
    for (const auto &key : keys) {
        const Value &value = m_values.value(key);
        if (const auto *text = std::get_if<QString>(&value))
            root[key.toStdString()] = text->toStdString();
        else if (const auto *number = std::get_if<qint64>(&value))
            root[key.toStdString()] = *number;
        else if (const auto *fraction = std::get_if<double>(&value))
            root[key.toStdString()] = *fraction;
        else
            root[key.toStdString()] = std::get<bool>(value);
    }
    // A damaged file that could not be moved aside is never replaced, so every setter and remove()
    // answers false from then on.
    if (m_damagedInPlace)
        return false;
    QDir().mkpath(Folders::appSupport());
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(toCompactJson(root));
    return file.commit();
}

std::optional<QString> Preferences::getString(const QString &key) const
{
    ensureLoaded();
    auto it = m_values.constFind(key);
    // A value of another type answers none, like a missing key; no getter ever returns a stored
    // double.
    if (it == m_values.constEnd() || !std::holds_alternative<QString>(*it))
        return std::nullopt;
    return std::get<QString>(*it);
}

std::optional<qint64> Preferences::getInt(const QString &key) const
{
    ensureLoaded();
    auto it = m_values.constFind(key);
    if (it == m_values.constEnd() || !std::holds_alternative<qint64>(*it))
        return std::nullopt;
    return std::get<qint64>(*it);
}

std::optional<bool> Preferences::getBool(const QString &key) const
{
    ensureLoaded();
    auto it = m_values.constFind(key);
    if (it == m_values.constEnd() || !std::holds_alternative<bool>(*it))
        return std::nullopt;
    return std::get<bool>(*it);
}

bool Preferences::contains(const QString &key) const
{
    ensureLoaded();
    return m_values.contains(key);
}

bool Preferences::setString(const QString &key, const QString &value)
{
    ensureLoaded();
    m_values.insert(key, value);
    return write();
}

bool Preferences::setInt(const QString &key, qint64 value)
{
    ensureLoaded();
    m_values.insert(key, value);
    return write();
}

bool Preferences::setBool(const QString &key, bool value)
{
    ensureLoaded();
    m_values.insert(key, value);
    return write();
}

bool Preferences::remove(const QString &key)
{
    ensureLoaded();
    m_values.remove(key);
    return write();
}

void Preferences::reload()
{
    // Only the flag is cleared; the next get or set calls ensureLoaded(), which empties the hash
    // and reads the file again.
    m_loaded = false;
}

} // namespace platform
