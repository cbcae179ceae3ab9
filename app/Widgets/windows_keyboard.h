#pragma once
// The on-screen text keyboard every field that takes letters opens when tapped: an alphanumeric
// keyboard in a bottom sheet that types into the field's text controller.

#include <functional>

class QWidget;

namespace platform {
class TextController;
}

class WindowsKeyboard
{
public:
    WindowsKeyboard() = delete;

    // The caller's redraw: runs the step it is given and redraws the caller.
    using Redraw = std::function<void(std::function<void()> step)>;

    // Opens the keyboard sheet over the screen of `context` and returns at once; a tap outside the
    // sheet closes it. Every key passed on changes the controller's text at its end (whatever the
    // field's cursor), then calls `redraw` with a step that runs `completion`. SHIFT is sticky
    // until pressed again and starts off at each opening. Nothing happens when `context` is gone.
    static void windowsKey(platform::TextController &controller, QWidget *context, Redraw redraw,
                           std::function<void()> completion);
};
