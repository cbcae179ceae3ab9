#include "Widgets/shell_assets.h"

#include "platform/ui/pictures.h"

namespace shell_assets {

QPixmap picture(const QString &relativePath, int side)
{
    // Read once for every screen that shows it (the logo is the start-up screen's too).
    const QPixmap pixmap = platform::ui::picture(relativePath);
    if (pixmap.isNull() || side <= 0)
        return {};
    return pixmap.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace shell_assets
