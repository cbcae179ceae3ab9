// Fuzzes the SMBIOS walk with raw data in the 'RSMB' layout: header and table. A copy of exactly
// the input's size makes a read past the data visible to the sanitizers.

#include "hardwareid.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::vector<quint8> buffer(data, data + size);
    const QByteArray id = HardwareIdFromRaw(buffer.data(), buffer.size());
    // A UUID, or a prefix and a serial taken from the table, never longer than it.
    const bool serial = (id.startsWith("BB-") || id.startsWith("SN-")) && id.size() <= qsizetype(size) + 3;
    if (!id.isEmpty() && id.size() != 36 && !serial)
        __builtin_trap();
    return 0;
}
