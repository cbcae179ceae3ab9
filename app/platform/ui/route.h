#pragma once
// One entry of a navigator's stack: a full page that slides in, or a dialog or bottom sheet drawn
// over the page below it behind a dimmed barrier.

#include "platform/route_end.h"

#include <QString>
#include <QVariant>

class QWidget;

namespace platform::ui {

enum class RouteKind { Page, Dialog, BottomSheet };

struct Route
{
    // What isCurrent-style tests compare: for a page, the class name of its widget; dialogs and
    // sheets usually have none.
    QString name;
    // The content; the navigator takes ownership and deletes it when the route goes away.
    QWidget *page = nullptr;
    RouteKind kind = RouteKind::Page;
    // Dialogs and sheets: a tap on the barrier closes the route with no result.
    bool dismissible = true;
};

// How a pushed route ended (platform/route_end.h).
using RouteEnd = platform::RouteEnd;

} // namespace platform::ui
