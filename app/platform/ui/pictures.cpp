/*
 * Reads bundled pictures into a cache kept per engine, or for the process when there is none, and
 * draws icons onto pixmaps at twice the pixel density.
 */
#include "platform/ui/pictures.h"

#include "platform/app_context.h"

#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>

namespace platform::ui {

namespace {

struct Pictures
{
    QHash<QString, QPixmap> loaded;
};

QHash<QString, QPixmap> &loaded()
{
    // Each engine holds its own cache, which goes away with it.
    if (AppContext *context = AppContext::mainEngine())
        return context->part<Pictures>().loaded;
    static QHash<QString, QPixmap> withoutEngine;
    return withoutEngine;
}

} // namespace

QPixmap picture(const QString &relativePath)
{
    QHash<QString, QPixmap> &pictures = loaded();
    if (const auto it = pictures.constFind(relativePath); it != pictures.constEnd())
        return *it;
    const QString path = assetPath(relativePath);
    // The format comes from the lowercased suffix: "logo.PNG" is read as "png".
    QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    const QPixmap pixmap = QPixmap::fromImage(reader.read());
    // A failed read is not cached, so the next call tries the file again.
    if (!pixmap.isNull())
        pictures.insert(relativePath, pixmap);
    return pixmap;
}

QPixmap drawnIcon(int side, const std::function<void(QPainter &)> &draw)
{
    const qreal dpr = 2.0;
    // A side of 48 gives a backing pixmap of 96 by 96 pixels.
    QPixmap pixmap(QSize(side, side) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 24-unit grid onto side logical pixels: at side 48 one unit is 2.
    p.scale(side / 24.0, side / 24.0);
    draw(p);
    // Painting ends before the pixmap is returned.
    p.end();
    return pixmap;
}

} // namespace platform::ui
