// Fuzz target of the configuration record "infoReg": any bytes as the file. Reading it never
// fails; a record that is no JSON object is not read and leaves the built-in values; a record
// that is one counts as read, whatever its values.
//
// The normal build replays the seeds in fuzz-seeds/inforeg; with clang and -DQUILLO_FUZZ=ON it
// is also a libFuzzer program (`fuzz_inforeg tests/data/fuzz-seeds/inforeg -max_total_time=60`).

#include "fuzz_files.h"

#include "BaseConfigs/host_config.h"
#include "core/services/config_dp.h"
#include "platform/json.h"

#include <QStringDecoder>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    fuzzfiles::write(QStringLiteral("infoReg.json"), bytes);
    const QString builtIn = QStringLiteral("127.0.0.1:8081");
    HostConfig::hostname = builtIn;
    HostConfig::banco = QStringLiteral("T");
    bool isObject = false;
    try {
        // The file as the reader sees it: UTF-8 text (bytes that are not UTF-8 give "erro").
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(bytes);
        isObject = !decoder.hasError() && platform::parseJson(text).isObject();
    } catch (const std::exception &) {
    }
    const bool read = ConfigDp().initializeConfigurations();
    if (read != isObject)
        fuzzfiles::fault("fuzz_inforeg", read ? "a record read from what is no JSON object" : "a JSON object not read");
    if (!read && (HostConfig::hostname != builtIn || HostConfig::banco != QLatin1String("T")))
        fuzzfiles::fault("fuzz_inforeg", "a record not read changed the configuration");
    return 0;
}
