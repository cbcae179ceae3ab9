#pragma once
// What a service needs to know of the screen that called it, without knowing any widget: whether
// that screen is still shown, and a way to put a message dialog over it. The widget layer
// implements it for real screens; tests use a small fake.

#include <QString>

namespace platform {

class ScreenContext
{
public:
    virtual ~ScreenContext() = default;
    virtual bool mounted() const = 0;
    // A dialog whose only content is its title, closed by a tap outside it.
    virtual void showTitleDialog(const QString &title) = 0;
};

} // namespace platform
