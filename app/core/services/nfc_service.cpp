/*
 * Keeps tag-to-comanda links as a JSON object in one preference string. Every operation reads the
 * whole list through getMappings, and every change rewrites it whole through write. The vector
 * therefore mirrors the object's member order, and look-ups return the first match.
 */
#include "core/services/nfc_service.h"

#include "platform/console.h"
#include "platform/json.h"
#include "platform/preferences.h"

#include <algorithm>

#include <nlohmann/json.hpp>

NfcService::Mappings NfcService::getMappings()
{
    const std::optional<QString> stored = platform::Preferences::instance().getString(kPreference);
    // A missing or empty preference means no links, without a log line.
    if (!stored || stored->isEmpty())
        return {};
    Mappings out;
    try {
        const platform::JsonValue root = platform::parseJson(*stored);
        if (!root.isObject()) {
            platform::console(QStringLiteral("[NfcService] vínculos NFC ilegíveis; nenhum vínculo"));
            return {};
        }
        // One non-text member discards the whole object, not just that entry: {"a":"1","b":2}
        // gives no links.
        for (const auto &[key, value] : root.members()) {
            if (!value.isString()) {
                platform::console(QStringLiteral("[NfcService] vínculos NFC ilegíveis; nenhum vínculo"));
                return {};
            }
            // A tag written twice (by hand) links to its first comanda, as a look-up finds it;
            // the later one is dropped, so a rewrite cannot put it in the first one's place.
            const QString &tag = key;
            if (std::none_of(out.begin(), out.end(), [&tag](const auto &entry) { return entry.first == tag; }))
                out.emplace_back(tag, value.text());
        }
    } catch (const std::exception &) {
        platform::console(QStringLiteral("[NfcService] vínculos NFC ilegíveis; nenhum vínculo"));
        return {};
    }
    return out;
}

std::optional<QString> NfcService::getComandaForId(const QString &tagId)
{
    for (const auto &[tag, comanda] : getMappings()) {
        if (tag == tagId)
            return comanda;
    }
    return std::nullopt;
}

std::optional<QString> NfcService::getIdForComanda(const QString &comanda)
{
    for (const auto &[tag, number] : getMappings()) {
        if (number == comanda)
            return tag;
    }
    return std::nullopt;
}

bool NfcService::write(const Mappings &mappings)
{
    // ordered_json keeps insertion order, so the vector's order survives the round trip through
    // the preference.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto &[tag, comanda] : mappings)
        object[tag.toStdString()] = comanda.toStdString();
    // The result is whatever the preference store reports for the write.
    return platform::Preferences::instance().setString(kPreference, QString::fromStdString(object.dump()));
}

bool NfcService::saveMapping(const QString &tagId, const QString &comanda)
{
    Mappings mappings = getMappings();
    bool replaced = false;
    // Every entry with that tag is changed, though getMappings already leaves at most one.
    for (auto &entry : mappings) {
        if (entry.first == tagId) {
            entry.second = comanda;
            replaced = true;
        }
    }
    if (!replaced)
        mappings.emplace_back(tagId, comanda);
    return write(mappings);
}

bool NfcService::removeMapping(const QString &tagId)
{
    Mappings mappings = getMappings();
    // Removing a tag that is not linked still rewrites the preference with the same content.
    std::erase_if(mappings, [&tagId](const auto &entry) { return entry.first == tagId; });
    return write(mappings);
}
