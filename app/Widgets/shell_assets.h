#pragma once
// Pictures of the order screens, found next to the library or in the source tree, scaled to a
// square of `side` logical pixels. A missing picture gives an empty one: the button still works.

#include <QPixmap>
#include <QString>

namespace shell_assets {

QPixmap picture(const QString &relativePath, int side);

} // namespace shell_assets
