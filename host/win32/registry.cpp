/*
 * Keeps registry-style values in one JSON file and hands them out in the byte forms Windows uses.
 * Each query and each set calls load and reads the whole file afresh; nothing is cached between
 * calls. RegQueryValue turns a stored entry into bytes, and RegSetValue turns bytes back into an
 * entry and rewrites the whole object through a QSaveFile. typeName and typeFromName map types to
 * the names in the file, both ways.
 */
#include "registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtEndian>
#include <cstdio>

namespace win32 {

namespace {

// Joined to the folder chosen by RegistryFilePath.
const char *const FileName = "host-registry.json";

struct TypeName
{
    quint32 type;
    const char *name;
};

const TypeName TypeNames[] = {
    {REG_NONE, "REG_NONE"},         {REG_SZ, "REG_SZ"},         {REG_EXPAND_SZ, "REG_EXPAND_SZ"},
    {REG_BINARY, "REG_BINARY"},     {REG_DWORD, "REG_DWORD"},   {REG_MULTI_SZ, "REG_MULTI_SZ"},
    {REG_QWORD, "REG_QWORD"},
};

// A type without a name in TypeNames is written by number: 5 becomes "REG_5".
QString typeName(quint32 type)
{
    for (const TypeName &entry : TypeNames)
        if (entry.type == type)
            return QString::fromLatin1(entry.name);
    return QStringLiteral("REG_%1").arg(type);
}

// Reverses typeName, so "REG_5" reads back as 5. "REG_X", a bare "REG_" or any other name gives
// nullopt, and the entry then reads as missing.
std::optional<quint32> typeFromName(const QString &name)
{
    for (const TypeName &entry : TypeNames)
        if (name == QLatin1String(entry.name))
            return entry.type;
    bool ok = false;
    const quint32 number = name.startsWith(QLatin1String("REG_")) ? name.mid(4).toUInt(&ok) : 0;
    return ok ? std::optional<quint32>(number) : std::nullopt;
}

bool isText(quint32 type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// Tells the cases apart: no file (exists false), present but unopenable (exists true, broken
// false, values empty), and damaged (broken true). Only a file that parses as an object fills
// values.
struct Loaded
{
    QJsonObject values;
    bool exists = false;
    bool broken = false;
};

Loaded load()
{
    Loaded loaded;
    QFile file(RegistryFilePath());
    if (!file.exists())
        return loaded;
    loaded.exists = true;
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "[registry] cannot read %s: %s\n", qUtf8Printable(file.fileName()),
                     qUtf8Printable(file.errorString()));
        return loaded; // unreadable, but not known to be damaged: leave it in place
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // A well-formed JSON array or number counts as damaged too, because the key must be an object.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        std::fprintf(stderr, "[registry] %s is damaged (%s); reading defaults\n",
                     qUtf8Printable(file.fileName()),
                     qUtf8Printable(error.error != QJsonParseError::NoError ? error.errorString()
                                                                             : QStringLiteral("not an object")));
        loaded.broken = true;
        return loaded;
    }
    loaded.values = document.object();
    return loaded;
}

// Each UTF-16 unit is written low byte first, then two zero bytes end the text: "Hi" gives 48 00
// 69 00 00 00.
QByteArray utf16Bytes(const QString &text)
{
    QByteArray bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    bytes.append('\0');
    bytes.append('\0');
    return bytes;
}

// Pairs bytes little-endian and drops an odd last byte. Only one trailing NUL unit is chopped, so
// NULs inside the text are kept.
QString textFromUtf16Bytes(const QByteArray &bytes)
{
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(char16_t(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8))));
    // The stored terminator is not part of the value.
    if (text.endsWith(QChar(u'\0')))
        text.chop(1);
    return text;
}

// The entry of a value name, matched as the registry matches names, whatever their case: a
// hand-edited "bizerba" is the "Bizerba" value. A file edited by hand can hold one name in two
// spellings (a registry cannot): the exact spelling wins, else the first in key order, so a read
// and the write after it meet the same entry.
QString storedName(const QJsonObject &values, const QString &name)
{
    // The exact spelling is checked first, so it wins over case-insensitive matches.
    if (values.contains(name))
        return name;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    // No match: the caller's own spelling, so a write creates a new key spelled that way.
    return name;
}

} // namespace

// A non-empty QUILLO_APP_SUPPORT_DIR overrides the standard application-data folder.
QString RegistryFilePath()
{
    QString folder = qEnvironmentVariable("QUILLO_APP_SUPPORT_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).filePath(QString::fromLatin1(FileName));
}

std::optional<RegistryValue> RegQueryValue(const QString &name)
{
    const Loaded loaded = load();
    // A missing name yields an undefined JSON value, which fails the object test below.
    const QJsonValue entry = loaded.values.value(storedName(loaded.values, name));
    if (!entry.isObject())
        return std::nullopt;
    const QJsonObject object = entry.toObject();
    const std::optional<quint32> type = typeFromName(object.value(QLatin1String("type")).toString());
    if (!type)
        return std::nullopt;
    const QJsonValue data = object.value(QLatin1String("data"));

    RegistryValue value;
    value.type = *type;
    // The data must be a JSON number that is whole and within 0..4294967295. For 5.5, quint32
    // truncates to 5, which differs from 5.5, so the value reads as missing.
    if (*type == REG_DWORD) {
        const double number = data.toDouble(-1);
        if (!data.isDouble() || number < 0 || number > 4294967295.0 || number != double(quint32(number)))
            return std::nullopt;
        value.bytes.resize(4);
        qToLittleEndian<quint32>(quint32(number), value.bytes.data());
    } else if (isText(*type)) {
        if (!data.isString())
            return std::nullopt;
        value.bytes = utf16Bytes(data.toString());
    } else {
        if (!data.isString())
            return std::nullopt;
        // Every type other than DWORD and the text types is stored as a hex string of its raw
        // bytes.
        value.bytes = QByteArray::fromHex(data.toString().toLatin1());
    }
    return value;
}

// Converts the bytes to a JSON entry before touching the file, so a rejected value leaves the file
// as it was.
bool RegSetValue(const QString &name, quint32 type, const void *bytes, quint32 byteCount)
{
    const QByteArray raw(static_cast<const char *>(bytes), qsizetype(byteCount));
    QJsonObject entry{{QStringLiteral("type"), typeName(type)}};
    if (type == REG_DWORD) {
        // A DWORD must be exactly four bytes; any other count is refused.
        if (raw.size() != 4)
            return false;
        // Stored as a plain JSON number, the form RegQueryValue accepts back.
        entry.insert(QStringLiteral("data"), double(qFromLittleEndian<quint32>(raw.constData())));
    } else if (isText(type)) {
        entry.insert(QStringLiteral("data"), textFromUtf16Bytes(raw));
    } else {
        entry.insert(QStringLiteral("data"), QString::fromLatin1(raw.toHex()));
    }

    const QString path = RegistryFilePath();
    Loaded loaded = load();
    // An empty object with no damage flag is either a readable "{}" or a file that failed to open.
    // Reopening it tells which: a file that opens only held an empty object and may be replaced.
    if (loaded.exists && !loaded.broken && loaded.values.isEmpty()) {
        // Present but unreadable: writing over it would lose the values it holds.
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly))
            return false;
    }
    // An earlier .bad file is removed first so the rename can succeed. If the rename fails, the
    // damaged file stays and nothing is written.
    if (loaded.broken) {
        const QString aside = path + QStringLiteral(".bad");
        QFile::remove(aside);
        if (!QFile::rename(path, aside)) {
            std::fprintf(stderr, "[registry] cannot move the damaged %s aside\n", qUtf8Printable(path));
            return false;
        }
    }
    // An existing value keeps the spelling it was stored with.
    loaded.values.insert(storedName(loaded.values, name), entry);

    // Creates the folder on the first write.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Only the owner may read or write the file.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(loaded.values).toJson(QJsonDocument::Indented));
    // The file at path changes only when commit succeeds; before that, the old content stays in
    // place.
    return file.commit();
}

} // namespace win32
