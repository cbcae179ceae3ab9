#pragma once
// The one way a comanda is opened, whoever opens it (a home card, the keypad's Enter, a scanned
// card, an NFC tag), in this order:
//   1. the double-tap guard: refused, nothing changes and nothing is asked (accepted, the guard
//      is dated again by the push of step 4, seconds later when the employee was asked for);
//   2. the employee identification, when the options ask for it: cancelled or dismissed, nothing
//      changes;
//   3. the number check against the terminal's range, for the openers that make it: refused, its
//      message is up and nothing changes (the comanda open before stays open);
//   4. only then the comanda becomes the open one and the product screen is pushed.
// What follows when the product screen is left belongs to each opener, and runs only when the
// comanda was opened and its screen was popped back to it: a screen removed by "Início" returns
// to nobody.
//
// Widget-free: the screens and the identification come through OrderRoutes.

#include "mapClass/comanda.h"
#include "platform/modal_context.h"
#include "platform/route_end.h"

#include <QCoroTask>
#include <memory>

namespace ComandaOpener {

struct Request
{
    qint64 numero = 0;
    // The comanda's record when the opener has it (a home card, a tag's comanda). Without one it
    // is looked up among the open comandas by number; a number not among them opens a new comanda
    // with table 0, no items and no document.
    std::shared_ptr<const Comanda> record;
    // The number is checked against the terminal's range first (keypad, scanned card).
    bool checkRange = false;
};

enum class Outcome {
    Refused,       // the double-tap guard refused
    NotIdentified, // the identification was cancelled or dismissed
    NumberRefused, // the number check refused the number
    Gone,          // the screen it was opened from went away meanwhile
    Opened,        // the comanda is open; `end` tells how its product screen ended
};

struct Result
{
    Outcome outcome = Outcome::Refused;
    platform::RouteEnd end;

    bool opened() const { return outcome == Outcome::Opened; }
    // Opened, and its product screen was popped back to the opener (not removed by "Início").
    bool returned() const { return opened() && end.popped(); }
};

// Opens the comanda of `request` from the screen of `context`; completes when its product screen
// has ended (at once when nothing was opened). An effect: callers run it outside every screen's
// task (spawnEffect, or platform::effect from one), so that nothing that ends with a screen or a
// dialog ends the opening halfway; what it shows is checked against `context` being mounted.
QCoro::Task<Result> open(Request request, std::shared_ptr<platform::ModalContext> context);

} // namespace ComandaOpener
