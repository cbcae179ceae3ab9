#pragma once
// The host's settings key (HKEY_CURRENT_USER\Software\Valdor\Quillo) kept in a file of ours:
// "host-registry.json" in the application-support folder (QUILLO_APP_SUPPORT_DIR, else the
// user's standard one). Each value is {"type": "REG_DWORD" | "REG_SZ" | another type name,
// "data": ...}; the type is kept because a value of another type must read as the default.
//
// A damaged file reads as an empty key and is moved aside to "host-registry.json.bad" before
// the next write replaces it. Writes go whole through a temporary file, readable by the user only.
// Value names match whatever their case, as in the registry; a write to an existing value keeps
// the spelling it is stored with.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace win32 {

enum RegistryType : quint32 {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
    REG_QWORD = 11,
};

// A stored value as Windows hands it out: its type and its bytes (a REG_SZ in UTF-16LE with its
// terminating NUL, a REG_DWORD as four little-endian bytes).
struct RegistryValue
{
    quint32 type = REG_NONE;
    QByteArray bytes;
};

QString RegistryFilePath();

// The value, or nullopt when it (or the whole file) is missing or unreadable.
std::optional<RegistryValue> RegQueryValue(const QString &name);
// Creates the key file when missing and sets the value; false when it cannot be written.
bool RegSetValue(const QString &name, quint32 type, const void *bytes, quint32 byteCount);

} // namespace win32
