/*
 * Reads and writes the host's registry settings as raw little-endian bytes through
 * win32/registry.h: DWORDs as four bytes, strings as UTF-16 units ended by a NUL, and Bizerba mode
 * as a DWORD that reads as on when non-zero.
 */
#include "settings.h"

#include "win32/registry.h"

#include <QtEndian>
#include <vector>

bool ReadBizerbaMode()
{
    return ReadSettingDword(QStringLiteral("Bizerba"), 0) != 0;
}

bool WriteBizerbaMode(bool enabled)
{
    return WriteSettingDword(QStringLiteral("Bizerba"), enabled ? 1 : 0);
}

qint32 ReadSettingDword(const QString &name, qint32 defaultValue)
{
    const std::optional<win32::RegistryValue> value = win32::RegQueryValue(name);
    // Exactly four bytes are needed; e.g. bytes 01 00 00 00 give 1 and FF FF FF FF give -1.
    if (!value || value->type != win32::REG_DWORD || value->bytes.size() != 4)
        return defaultValue;
    return qint32(qFromLittleEndian<quint32>(value->bytes.constData()));
}

QString ReadSettingString(const QString &name)
{
    const std::optional<win32::RegistryValue> value = win32::RegQueryValue(name);
    if (!value || value->type != win32::REG_SZ)
        return {};
    QString text;
    const QByteArray &bytes = value->bytes;
    // Takes the bytes in pairs, low byte first, and drops an odd trailing byte; e.g. 41 00 42 00
    // 00 00 gives "AB".
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = char16_t(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8));
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

bool WriteSettingDword(const QString &name, quint32 value)
{
    unsigned char bytes[4];
    qToLittleEndian<quint32>(value, bytes);
    return WriteSetting(name, win32::REG_DWORD, bytes, 4);
}

bool WriteSettingString(const QString &name, const QString &value)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(std::size_t(value.size() + 1) * 2);
    for (QChar c : value) {
        bytes.push_back(c.unicode() & 0xFF);
        bytes.push_back(c.unicode() >> 8);
    }
    bytes.push_back(0);
    bytes.push_back(0);
    // "AB" goes out as 41 00 42 00 00 00 with a byteCount of 6.
    return WriteSetting(name, win32::REG_SZ, bytes.data(), quint32((value.size() + 1) * 2));
}

bool WriteSetting(const QString &name, quint32 type, const void *bytes, quint32 byteCount)
{
    return win32::RegSetValue(name, type, bytes, byteCount);
}
