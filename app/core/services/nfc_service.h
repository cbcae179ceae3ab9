#pragma once
// The terminal's own links from NFC tags to comanda numbers, kept in the preference
// "nfc_comanda_mappings" as one JSON object (tag id -> comanda number text), rewritten whole on
// every change. The object's order is kept: the first tag linked to a comanda is the one found.

#include <QString>
#include <optional>
#include <utility>
#include <vector>

class NfcService
{
public:
    static inline const QString kPreference = QStringLiteral("nfc_comanda_mappings");
    using Mappings = std::vector<std::pair<QString, QString>>;

    // Absent, not JSON, not an object, or a member that is not text: no links at all.
    static Mappings getMappings();
    static std::optional<QString> getComandaForId(const QString &tagId);
    static std::optional<QString> getIdForComanda(const QString &comanda);
    // Adds or replaces the link of `tagId` (a replaced link keeps its place).
    static bool saveMapping(const QString &tagId, const QString &comanda);
    static bool removeMapping(const QString &tagId);

private:
    NfcService() = delete;
    static bool write(const Mappings &mappings);
};
