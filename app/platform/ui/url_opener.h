#pragma once
// Hands an address to the desktop's browser (an application outside this program). Tests install
// a recording opener instead.

#include <QUrl>
#include <functional>

namespace platform::ui {

class UrlOpener
{
public:
    // Whether the browser took the address.
    static bool openExternal(const QUrl &url);

    using Opener = std::function<bool(const QUrl &)>;
    // Replaces the desktop's opener; an empty one restores it.
    static void setOpener(Opener opener);

private:
    UrlOpener() = delete;
};

} // namespace platform::ui
