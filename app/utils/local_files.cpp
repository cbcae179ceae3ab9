/*
 * Reads and writes named JSON files in the documents folder, both through _getTempFile's path of
 * folder, name and ".json". readData2 never throws: every failure is logged and returns the text
 * "erro", so a caller tells failure only by that text. saveTempFile throws platform::AppError
 * instead, and writes through QSaveFile so the previous file stays until the new content is
 * complete.
 */
#include "utils/local_files.h"

#include "platform/console.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/json.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

const QString kReadFailed = QStringLiteral("erro");

} // namespace

QString LocalFiles::_getTempFile(const QString &name) const
{
    // Always a forward slash, on Windows too: the paths are built the same way everywhere.
    return platform::Folders::documents() + QLatin1Char('/') + name + QStringLiteral(".json");
}

QString LocalFiles::readData2(const QString &name) const
{
    const auto fail = [] {
        platform::console(kReadFailed);
        return kReadFailed;
    };
    if (platform::Folders::documents().isEmpty())
        return fail();
    QFile file(_getTempFile(name));
    if (!file.open(QIODevice::ReadOnly))
        return fail();
    const QByteArray bytes = file.readAll();
    // A read error after opening counts as failure rather than returning partial bytes.
    if (file.error() != QFileDevice::NoError)
        return fail();
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // Bytes that are not valid UTF-8 count as a failed read instead of becoming replacement
    // characters.
    if (decoder.hasError())
        return fail();
    return text;
}

QString LocalFiles::saveTempFile(const nlohmann::ordered_json &map, const QString &name) const
{
    const QString folder = platform::Folders::documents();
    if (folder.isEmpty())
        throw platform::AppError(QStringLiteral("Pasta de documentos indisponível"));
    if (!QDir().mkpath(folder))
        throw platform::AppError(QStringLiteral("Não foi possível criar a pasta ") + folder);

    const QString path = _getTempFile(name);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw platform::AppError(QStringLiteral("Não foi possível gravar %1: %2").arg(path, file.errorString()));
    const QByteArray content = platform::toCompactJson(map);
    // A short write or a failed commit throws; the uncommitted QSaveFile is discarded, leaving the
    // previous file as it was.
    if (file.write(content) != content.size() || !file.commit())
        throw platform::AppError(QStringLiteral("Não foi possível gravar %1: %2").arg(path, file.errorString()));
    return path;
}
