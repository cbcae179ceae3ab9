#pragma once
// One entry of a navigator's stack: a full page that slides in, or a dialog or bottom sheet drawn
// over the page below it behind a dimmed barrier.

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

// How a pushed route ended, for the pusher. Only a route that was popped was "returned from": a
// step that belongs to coming back (a reload, a kitchen print) runs on `Popped` only. A route
// taken off with the rest of the stack (push-and-remove-all), whose page was destroyed, or whose
// navigator went away ended `Removed`; a push that never happened (guard, screen gone) `Refused`.
struct RouteEnd
{
    enum class How { Popped, Refused, Removed };
    How how = How::Refused;
    // What the route was popped with; none otherwise.
    QVariant value;

    bool popped() const { return how == How::Popped; }
};

} // namespace platform::ui
