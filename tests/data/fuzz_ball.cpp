// Fuzz target of the saved serial scale "ball": any bytes as the file. Reading it either finds no
// file, fails with a format or type error (the start-up step reports it), or gives the saved
// port; a port saved again the way the scale settings save it reads back the same.
//
// The normal build replays the seeds in fuzz-seeds/ball; with clang and -DQUILLO_FUZZ=ON it is
// also a libFuzzer program (`fuzz_ball tests/data/fuzz-seeds/ball -max_total_time=60`).

#include "fuzz_files.h"

#include "ball/ball_file.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "utils/local_files.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzfiles::write(QStringLiteral("ball.json"), QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    std::optional<BallSalva> salva;
    try {
        salva = lerBallSalva();
    } catch (const platform::FormatError &) {
        return 0;
    } catch (const platform::TypeError &) {
        return 0;
    }
    if (!salva || !salva->temPorta)
        return 0;
    nlohmann::ordered_json map;
    map["ballSerial"] = platform::utf8(salva->ballSerial);
    LocalFiles().saveTempFile(map, QStringLiteral("ball"));
    const std::optional<BallSalva> again = lerBallSalva();
    if (!again || !again->temPorta || again->ballSerial != salva->ballSerial)
        fuzzfiles::fault("fuzz_ball", "a port saved again reads back otherwise");
    return 0;
}
