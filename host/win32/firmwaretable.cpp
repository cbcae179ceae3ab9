/*
 * Answers the SMBIOS request of GetSystemFirmwareTable from two files in SmbiosTablesFolder: the
 * version comes from the entry point, and the table is copied after an 8-byte header, rebuilt on
 * every call. Any failure is printed to standard error and answered with 0.
 */
#include "firmwaretable.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstring>

namespace {

constexpr qint64 MaxRead = 1 << 20;

void report(const QString &why)
{
    std::fprintf(stderr, "[hardwareid] no SMBIOS data: %s\n", qUtf8Printable(why));
}

bool readCapped(const QString &path, QByteArray *bytes, QString *why)
{
    QFile file(path);
    if (!file.exists()) {
        *why = QStringLiteral("%1 is missing").arg(path);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("%1 cannot be read (%2)").arg(path, file.errorString());
        return false;
    }
    *bytes = file.read(MaxRead + 1);
    if (bytes->size() > MaxRead) {
        *why = QStringLiteral("%1 is larger than 1 MiB").arg(path);
        return false;
    }
    return true;
}

// The raw data, or empty with the reason.
QByteArray rawSmbios(QString *why)
{
    const QDir folder(SmbiosTablesFolder());
    QByteArray entry;
    QByteArray table;
    if (!readCapped(folder.filePath(QStringLiteral("smbios_entry_point")), &entry, why))
        return {};
    if (!readCapped(folder.filePath(QStringLiteral("DMI")), &table, why))
        return {};

    quint8 major = 0, minor = 0, revision = 0;
    // The SMBIOS 3 entry point holds major, minor and revision at bytes 7 to 9; the SMBIOS 2 one
    // holds major and minor at bytes 6 and 7 and leaves revision 0.
    if (entry.startsWith("_SM3_")) {
        if (entry.size() < 10) {
            *why = QStringLiteral("the SMBIOS 3 entry point is too short");
            return {};
        }
        major = quint8(entry[7]);
        minor = quint8(entry[8]);
        revision = quint8(entry[9]);
    } else if (entry.startsWith("_SM_")) {
        if (entry.size() < 8) {
            *why = QStringLiteral("the SMBIOS 2 entry point is too short");
            return {};
        }
        major = quint8(entry[6]);
        minor = quint8(entry[7]);
    } else {
        *why = QStringLiteral("the entry point is of an unknown kind");
        return {};
    }

    // Byte 0 stays zero, bytes 1 to 3 hold the version and bytes 4 to 7 the table length, low byte
    // first; e.g. a 300-byte table gives 2C 01 00 00.
    QByteArray raw(8, '\0');
    raw[1] = char(major);
    raw[2] = char(minor);
    raw[3] = char(revision);
    const quint32 length = quint32(table.size());
    for (int i = 0; i < 4; ++i)
        raw[4 + i] = char((length >> (8 * i)) & 0xFF);
    raw += table;
    return raw;
}

} // namespace

QString SmbiosTablesFolder()
{
    const QString configured = qEnvironmentVariable("QUILLO_SMBIOS_DIR");
    return configured.isEmpty() ? QStringLiteral("/sys/firmware/dmi/tables") : configured;
}

quint32 GetSystemFirmwareTable(quint32 provider, quint32 tableId, void *buffer, quint32 size)
{
    if (provider != FirmwareProviderRSMB || tableId != 0)
        return 0;
    QString why;
    const QByteArray raw = rawSmbios(&why);
    if (raw.isEmpty()) {
        report(why);
        return 0;
    }
    // The size is returned even when the buffer is null or too small, so a caller can ask once for
    // the size and again with a buffer.
    if (buffer && size >= quint32(raw.size()))
        std::memcpy(buffer, raw.constData(), std::size_t(raw.size()));
    return quint32(raw.size());
}
