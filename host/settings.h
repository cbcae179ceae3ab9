#pragma once
// The host's settings, all under its one registry key (win32/registry.h):
//   "Bizerba"             DWORD  Bizerba mode, non-zero = on            (missing: off)
//   "LabelLayout"         SZ     label layout file                       (missing: "", the default)
//   "SecondScreen"        DWORD  customer window on, non-zero = on      (missing: 0)
//   "SecondScreenMonitor" SZ     device name of its monitor              (missing: "")
//   "SecondScreenVideo"   SZ     path of its video                       (missing: "")
// A value of another type than its row reads as missing. Nothing deletes a value.

#include <QString>
#include <QtGlobal>

bool ReadBizerbaMode();
bool WriteBizerbaMode(bool enabled);

// The value, or `defaultValue` when it is missing or not a DWORD.
qint32 ReadSettingDword(const QString &name, qint32 defaultValue);
// The value up to its first NUL, or "" when it is missing, empty or not a REG_SZ.
QString ReadSettingString(const QString &name);

bool WriteSettingDword(const QString &name, quint32 value);
bool WriteSettingString(const QString &name, const QString &value);
// Creates the key when missing and sets the value. A REG_SZ goes with its terminating NUL:
// byteCount = (characters + 1) x 2.
bool WriteSetting(const QString &name, quint32 type, const void *bytes, quint32 byteCount);
