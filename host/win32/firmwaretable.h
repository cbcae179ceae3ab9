#pragma once
// The firmware's raw SMBIOS data as Windows returns it for the provider 'RSMB': an 8-byte header
// (calling method, major and minor version, DMI revision, table length as 32-bit little-endian)
// followed by the structure table. Built from a folder in the kernel's layout, holding
// "smbios_entry_point" and "DMI": QUILLO_SMBIOS_DIR, else /sys/firmware/dmi/tables.

#include <QString>
#include <QtGlobal>

constexpr quint32 FirmwareProviderRSMB = 0x52534D42; // 'RSMB'

QString SmbiosTablesFolder();

// Copies the data into `buffer` when `size` is large enough and returns the data's size either
// way; 0 when there is none (a console line names the cause). Files are read up to 1 MiB only.
quint32 GetSystemFirmwareTable(quint32 provider, quint32 tableId, void *buffer, quint32 size);
