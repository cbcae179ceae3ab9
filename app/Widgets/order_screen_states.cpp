/*
 * Creates the shared quantity controller once, on first call, preset to "1" and never deleted.
 */
#include "Widgets/order_screen_states.h"

platform::TextController &AddProd_ScreenState::addController()
{
    static auto *controller = [] {
        auto *c = new platform::TextController;
        c->setText(QStringLiteral("1"));
        return c;
    }();
    return *controller;
}
