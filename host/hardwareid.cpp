/*
 * Derives a machine identifier from the raw SMBIOS table that the firmware returns. GetHardwareId
 * fetches the table, and HardwareIdFromRaw walks its structures, keeping the last system UUID,
 * system serial and baseboard serial it finds. It then returns the first usable one in that order.
 * SmbiosString reads the numbered strings that follow each structure, and IsUsableSerial rejects
 * known filler texts.
 */
#include "hardwareid.h"

#include "win32/firmwaretable.h"

#include <algorithm>
#include <vector>

namespace {

// Only spaces and tabs are removed from either side; other blanks stay.
QByteArray trimmed(QByteArray text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return text.mid(begin, end - begin);
}

// Sixteen bytes become 36 characters: two uppercase hex digits per byte, with hyphens before bytes
// 4, 6, 8 and 10. The swapped order reverses bytes 0-3 and swaps 4-5 and 6-7.
QByteArray formatUuid(const quint8 *u, bool swapped)
{
    static const int stored[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    static const int swappedOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    const int *order = swapped ? swappedOrder : stored;
    QByteArray text;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += QByteArray::number(u[order[i]] >> 4, 16).toUpper();
        text += QByteArray::number(u[order[i]] & 0xF, 16).toUpper();
    }
    return text;
}

} // namespace

// For the strings "A\0B\0\0", number 2 gives "B", while number 3 stops at the empty string and
// gives "".
QByteArray SmbiosString(const quint8 *start, const quint8 *end, quint8 number)
{
    if (number == 0)
        return {};
    const quint8 *p = start;
    for (int index = 1; p < end; ++index) {
        if (*p == 0)
            return {}; // an empty string ends the set
        const quint8 *stringEnd = std::find(p, end, quint8(0));
        if (index == number)
            return QByteArray(reinterpret_cast<const char *>(p), stringEnd - p);
        if (stringEnd >= end)
            return {};
        p = stringEnd + 1;
    }
    return {};
}

// The comparison is case-insensitive and covers the whole text, so "0" is rejected but "00" is
// kept.
bool IsUsableSerial(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    static const char *const placeholders[] = {
        "to be filled by o.e.m.", "default string", "system serial number", "not specified",
        "not applicable", "none", "n/a", "0", "00000000", "0123456789", "123456789",
    };
    const QByteArray lower = text.toLower();
    for (const char *placeholder : placeholders)
        if (lower == placeholder)
            return false;
    return true;
}

QByteArray HardwareIdFromRaw(const quint8 *data, std::size_t size)
{
    if (size < 8)
        return {};
    const quint8 major = data[1];
    const quint8 minor = data[2];
    // Bytes 4-7 hold the table length, little-endian. end is clamped to the buffer, so a larger
    // stated length cannot read past it.
    const std::size_t length = std::size_t(data[4]) | std::size_t(data[5]) << 8 |
                               std::size_t(data[6]) << 16 | std::size_t(data[7]) << 24;
    const quint8 *end = data + std::min<std::size_t>(8 + length, size);
    // From version 2.6 on, the UUID bytes are printed in the swapped order.
    const bool swapped = major > 2 || (major == 2 && minor > 5);

    QByteArray uuid, systemSerial, boardSerial;
    const quint8 *p = data + 8;
    while (end - p >= 4) {
        const quint8 type = p[0];
        const quint8 formatted = p[1];
        // A formatted length below 4 or past the table ends the walk, so a damaged structure
        // cannot move p backward or beyond end.
        if (formatted < 4 || formatted > end - p)
            break;
        const quint8 *strings = p + formatted;
        // Type 1 needs 24 bytes to hold the 16-byte UUID at offset 8. Its serial string number is
        // at offset 7, as for type 2. A later structure of the same type overwrites the earlier
        // values.
        if (type == 1) {
            if (formatted >= 24)
                uuid = formatUuid(p + 8, swapped);
            if (formatted >= 8)
                systemSerial = trimmed(SmbiosString(strings, end, p[7]));
        } else if (type == 2) {
            if (formatted >= 8)
                boardSerial = trimmed(SmbiosString(strings, end, p[7]));
        } else if (type == 127) {
            break;
        }
        const quint8 *next = strings;
        // The string set ends with two zero bytes; p moves just past them, or to end when none
        // remain, which stops the loop.
        while (next + 1 < end && !(next[0] == 0 && next[1] == 0))
            ++next;
        next = next + 1 < end ? next + 2 : end;
        p = next;
    }

    if (!uuid.isEmpty() && uuid != "00000000-0000-0000-0000-000000000000" &&
        uuid != "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF" && uuid != "03000200-0400-0500-0006-000700080009")
        return uuid;
    if (IsUsableSerial(boardSerial))
        return "BB-" + boardSerial;
    if (IsUsableSerial(systemSerial))
        return "SN-" + systemSerial;
    return {};
}

QByteArray GetHardwareId()
{
    // The first call, with no buffer, asks for the size; if the second call returns a different
    // size, the result is empty.
    const quint32 size = GetSystemFirmwareTable(FirmwareProviderRSMB, 0, nullptr, 0);
    if (size == 0)
        return {};
    std::vector<quint8> buffer(size);
    if (GetSystemFirmwareTable(FirmwareProviderRSMB, 0, buffer.data(), size) != size)
        return {};
    return HardwareIdFromRaw(buffer.data(), buffer.size());
}
