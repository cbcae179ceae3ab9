/*
 * Turns a picked image file into Base64 text plus its decoded image, decodes stored Base64 back
 * into images through a process-wide cache, and loads the built-in placeholder and the "no
 * picture" assets once each. fromFile keeps a small file's own bytes when they decode and fit
 * kBounds without rotation. Otherwise it decodes through readScaled and re-encodes the result with
 * encode. Decoding a stored picture also goes through readScaled, which lets the decoder shrink
 * the image where it can and scales again afterwards when the result is still too big.
 */
#include "Widgets/category_picture.h"

#include "platform/app_context.h"
#include "platform/console.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>

namespace CategoryPicture {

namespace {

// Base64 of more than this is no category picture (about 6 MB of image data).
constexpr qsizetype kMaxStoredText = 8 * 1024 * 1024;

// PNG keeps an alpha channel; anything else becomes JPEG at quality 85. The caller treats an empty
// result as a failure.
QByteArray encode(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Transparency needs PNG; photos are far smaller as JPEG.
    if (image.hasAlphaChannel())
        image.save(&buffer, "PNG");
    else
        image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 85);
    return bytes;
}

bool fits(QSize size)
{
    return size.width() <= kBounds.width() && size.height() <= kBounds.height();
}

// Decodes from `reader`, asking for the decoder to scale down to fit `bounds` where it can.
QImage readScaled(QImageReader &reader, QSize bounds)
{
    // Applies the file's stored orientation. When a rotation applies, the decoder is not asked to
    // scale, and the scaling after the read handles the image instead.
    reader.setAutoTransform(true);
    const QSize original = reader.size();
    if (!original.isValid())
        return {};
    if (bounds.isValid() && (original.width() > bounds.width() || original.height() > bounds.height())
        && reader.transformation() == QImageIOHandler::TransformationNone)
        reader.setScaledSize(original.scaled(bounds, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Covers a decoder that ignored the scaled size, and a rotated image that skipped it.
    if (bounds.isValid() && (image.width() > bounds.width() || image.height() > bounds.height()))
        image = image.scaled(bounds, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage loadAsset(const QString &name)
{
    QImage image(platform::assetPath(name));
    // A missing or unreadable asset falls back to the built-in placeholder PNG.
    if (image.isNull())
        image.loadFromData(placeholderBytes(), "PNG");
    return image;
}

} // namespace

std::optional<Picked> fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Only files of at most kMaxRawBytes are read whole to try sending them unchanged; bigger
    // files are decoded straight from the file.
    if (file.size() <= kMaxRawBytes) {
        const QByteArray bytes = file.readAll();
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        // Sent unchanged only if its size is known, fits kBounds and needs no rotation, so the
        // stored bytes show the same picture as the decoded image.
        if (size.isValid() && fits(size) && reader.transformation() == QImageIOHandler::TransformationNone) {
            QImage image = reader.read();
            if (image.isNull())
                return std::nullopt;
            // Small enough: the file goes exactly as it is.
            return Picked{QString::fromLatin1(bytes.toBase64()), std::move(image)};
        }
        // readAll left the file at its end, so it is rewound for the second reader.
        file.seek(0);
    }
    QImageReader reader(&file);
    QImage image = readScaled(reader, kBounds);
    if (image.isNull())
        return std::nullopt;
    const QByteArray bytes = encode(image);
    if (bytes.isEmpty())
        return std::nullopt;
    return Picked{QString::fromLatin1(bytes.toBase64()), std::move(image)};
}

const QByteArray &placeholderBytes()
{
    // Built on first call. If the resource is missing, it logs once and stays empty for the life
    // of the process, and placeholderBase64 is then empty too.
    static const QByteArray bytes = [] {
        QFile file(QStringLiteral(":/app/semfoto.png"));
        if (!file.open(QIODevice::ReadOnly)) {
            platform::console(QStringLiteral("[CategoryPicture] imagem padrão ausente do programa"));
            return QByteArray();
        }
        return file.readAll();
    }();
    return bytes;
}

const QString &placeholderBase64()
{
    static const QString text = QString::fromLatin1(placeholderBytes().toBase64());
    return text;
}

QImage decode(const QString &base64, QSize size)
{
    // Empty text, or text over kMaxStoredText, gives a null image without touching the cache.
    if (base64.isEmpty() || base64.size() > kMaxStoredText)
        return {};
    static QHash<QString, QImage> cache;
    // The key combines the text's hash, its length and the target size, so one picture asked for
    // at two sizes gets two entries.
    const QString key = QString::number(qHash(base64)) + QLatin1Char(':') + QString::number(base64.size()) + QLatin1Char(':')
                        + QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height());
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    QImage image;
    // Strict decoding: any invalid Base64 character leaves decoded empty, and the image stays
    // null.
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded) {
        QBuffer buffer;
        buffer.setData(*decoded);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        image = readScaled(reader, size);
    }
    // Categories are few; a cache that outgrows them starts again rather than grow for ever.
    if (cache.size() > 512)
        cache.clear();
    // A null result is cached like a good one, so the same bad text at the same size is not
    // decoded again.
    cache.insert(key, image);
    return image;
}

const QImage &semFotoAsset()
{
    // Loaded once per process, on first use.
    static const QImage image = loadAsset(QStringLiteral("assets/vector/configs/sFoto.png"));
    return image;
}

const QImage &semFotoImage()
{
    static const QImage image = loadAsset(QStringLiteral("images/semfoto.png"));
    return image;
}

} // namespace CategoryPicture
