#pragma once
// A screen context that can also show the standard message box (the white box with its
// "Continuar" button). Checks such as the comanda-number test run in the widget-free library but
// must tell the user why they refused; they do it through this interface. The widget layer's
// WidgetContext implements it; tests use a fake that records the texts.

#include "platform/context.h"

#include <QString>

namespace platform {

class ModalContext : public ScreenContext
{
public:
    // Opens the message box over the screen in a transparent dialog and returns at once: nobody
    // waits for the user to close it.
    virtual void showMessageBox(const QString &text) = 0;
};

} // namespace platform
