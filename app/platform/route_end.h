#pragma once
// How a pushed screen ended, for whoever pushed it; widget-free, so that the openers without a
// screen of their own (the scan routing, the NFC listener) can tell a return from a removal.

#include <QVariant>

namespace platform {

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

} // namespace platform
