/*
 * Sends an address to the installed opener when one is set, otherwise to QDesktopServices; the
 * opener lives in a single function-local static.
 */
#include "platform/ui/url_opener.h"

#include <QDesktopServices>

namespace platform::ui {

namespace {

UrlOpener::Opener &installed()
{
    static UrlOpener::Opener opener;
    return opener;
}

} // namespace

bool UrlOpener::openExternal(const QUrl &url)
{
    if (installed())
        return installed()(url);
    return QDesktopServices::openUrl(url);
}

void UrlOpener::setOpener(Opener opener)
{
    installed() = std::move(opener);
}

} // namespace platform::ui
