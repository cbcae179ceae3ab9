// Fuzz target of the preferences store "preferences.json": any bytes as the file. A damaged file
// reads as no preferences and never stops the terminal; what was read survives the next write
// (a tag link saved here) unchanged; the tag links read as a map or as none; the scale's reading
// parameters stay inside their ranges whatever is stored.
//
// The normal build replays the seeds in fuzz-seeds/preferences; with clang and -DQUILLO_FUZZ=ON
// it is also a libFuzzer program (`fuzz_preferences tests/data/fuzz-seeds/preferences
// -max_total_time=60`).

#include "fuzz_files.h"

#include "ball/ball_prefs.h"
#include "core/services/nfc_service.h"
#include "platform/async.h"
#include "platform/json.h"
#include "platform/preferences.h"

#include <QCoreApplication>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

struct Read
{
    bool present = false;
    std::optional<QString> text;
    std::optional<qint64> number;
    std::optional<bool> flag;
    bool operator==(const Read &) const = default;
};

Read readKey(const QString &key)
{
    const auto &store = platform::Preferences::instance();
    return Read{store.contains(key), store.getString(key), store.getInt(key), store.getBool(key)};
}

const QString kTag = QStringLiteral("FUZZ-TAG");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_preferences";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    fuzzfiles::write(QStringLiteral("preferences.json"), bytes);
    auto &store = platform::Preferences::instance();
    store.reload();

    // The keys the file names, as far as it is JSON at all.
    std::vector<QString> keys{NfcService::kPreference, BallLeituraPrefs::keyIntervalo, QStringLiteral("ballOn")};
    try {
        const platform::JsonValue root = platform::parseJson(bytes);
        for (const auto &member : root.members())
            keys.push_back(member.first);
    } catch (const std::exception &) {
    }
    std::vector<Read> before;
    for (const QString &key : keys)
        before.push_back(readKey(key));

    platform::waitFor(BallPrefs::load());
    platform::waitFor(BallLeituraPrefs::load());
    const BallLeituraParams params{BallLeituraPrefs::histereseG, BallLeituraPrefs::intervaloMs, BallLeituraPrefs::leituras,
                                   BallLeituraPrefs::toleranciaG};
    const BallLeituraParams inRange = BallLeituraPrefs::clamped(params);
    if (params.histereseG != inRange.histereseG || params.intervaloMs != inRange.intervaloMs || params.leituras != inRange.leituras
        || params.toleranciaG != inRange.toleranciaG)
        fuzzfiles::fault("fuzz_preferences", "a reading parameter outside its range");

    // A tag link saved now keeps every link before it, in its place, and every other value.
    NfcService::Mappings links = NfcService::getMappings();
    NfcService::saveMapping(kTag, QStringLiteral("57"));
    bool replaced = false;
    for (auto &[tag, comanda] : links) {
        if (tag == kTag && !replaced) {
            comanda = QStringLiteral("57");
            replaced = true;
        }
    }
    if (!replaced)
        links.emplace_back(kTag, QStringLiteral("57"));
    store.reload();
    if (NfcService::getMappings() != links)
        fuzzfiles::fault("fuzz_preferences", "saving a tag link changed the other links");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] != NfcService::kPreference && readKey(keys[i]) != before[i])
            fuzzfiles::fault("fuzz_preferences", "a value read before a write reads otherwise after it");
    }
    return 0;
}
