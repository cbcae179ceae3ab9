#include "Widgets/shell_assets.h"

#include "platform/app_context.h"

#include <QHash>

namespace shell_assets {

QPixmap picture(const QString &relativePath, int side)
{
    static QHash<QString, QPixmap> loaded;
    auto it = loaded.find(relativePath);
    if (it == loaded.end()) {
        // A picture that is missing now is looked for again next time, not remembered as missing.
        QPixmap pixmap(platform::assetPath(relativePath));
        if (pixmap.isNull())
            return {};
        it = loaded.insert(relativePath, pixmap);
    }
    if (side <= 0)
        return {};
    return it->scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace shell_assets
