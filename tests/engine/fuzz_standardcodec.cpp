// libFuzzer target: the decoder must refuse or accept any bytes without crashing or over-reading.
// Built only with -DQUILLO_FUZZ=ON and clang (see CMakeLists.txt).

#include <engine/standardcodec.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<engine::Value> value = engine::StandardCodec::decode(bytes)) {
        // Whatever decodes must encode back to something that decodes to the same value.
        const std::optional<engine::Value> again = engine::StandardCodec::decode(engine::StandardCodec::encode(*value));
        if (!again || !(*again == *value || *value != *value))
            __builtin_trap();
    }
    engine::StandardCodec::decodeMethodCall(bytes);
    engine::StandardCodec::decodeReply(bytes);
    return 0;
}
