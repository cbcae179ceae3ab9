// Fuzz target of the local options file "configs": any bytes as the file. Reading it either fails
// with the format or type error that stops start-up's step, or sets the eleven options; options
// that were read are written back whole and read again as the same values.
//
// The normal build replays the seeds in fuzz-seeds/configs; with clang and -DQUILLO_FUZZ=ON it
// is also a libFuzzer program (`fuzz_configs tests/data/fuzz-seeds/configs -max_total_time=60`).

#include "fuzz_files.h"

#include "core/services/local_options.h"
#include "platform/errors.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzfiles::write(QStringLiteral("configs.json"), QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    try {
        lerConfigsLocais();
    } catch (const platform::FormatError &) {
        return 0;
    } catch (const platform::TypeError &) {
        return 0;
    }
    aplicarDependenciasConfigs();
    const nlohmann::ordered_json read = configsLocaisJson();
    salvarConfigsLocais();
    lerConfigsLocais();
    if (configsLocaisJson() != read)
        fuzzfiles::fault("fuzz_configs", "options written and read again changed");
    return 0;
}
