/*
 * Loads each asset picture once per relative path and keeps it for the life of the process,
 * returning a copy scaled to fit a square of the asked side.
 */
#include "Screens/shell_assets.h"

#include "Splash_Screen/splash_support.h"

#include <QHash>

namespace shell_assets {

QPixmap picture(const QString &relativePath, int side)
{
    static QHash<QString, QPixmap> loaded;
    auto it = loaded.find(relativePath);
    if (it == loaded.end())
        it = loaded.insert(relativePath, QPixmap(splash_support::assetPath(relativePath)));
    // A file that fails to load stays cached as a null picture, so it is not read again; every
    // later call returns an empty picture.
    if (it->isNull() || side <= 0)
        return {};
    return it->scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace shell_assets
