#pragma once
// A stable identifier of the machine from its SMBIOS tables: the system UUID when it is a real
// one, else "BB-" and the baseboard's serial, else "SN-" and the system's serial, else "".

#include <QByteArray>
#include <QtGlobal>

QByteArray GetHardwareId();
// The same walk over raw data in the 'RSMB' layout (header and table).
QByteArray HardwareIdFromRaw(const quint8 *data, std::size_t size);

// String `number` (from 1) of the strings starting at `start`, never reading at or past `end`.
QByteArray SmbiosString(const quint8 *start, const quint8 *end, quint8 number);
bool IsUsableSerial(const QByteArray &text);
