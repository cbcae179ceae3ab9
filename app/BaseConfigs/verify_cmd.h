#pragma once
// The check that a comanda number belongs to this terminal, run before a comanda is opened from
// the keypad or from a scanned card.

#include "platform/modal_context.h"

#include <QCoroTask>

class VerifyCmd
{
public:
    // True when LocalCmd::numComanda is refused: the number is then set back to 0 and a message
    // box says why. The box is not waited for, so the caller can stop opening the comanda at once
    // while the box is still up. False, with nothing shown, when the number is accepted.
    static QCoro::Task<bool> verifyCmd(platform::ModalContext &context);
    // The same check of a number about to be opened, changing nothing: true, with the message box
    // up, when `numero` is refused.
    static bool refuses(platform::ModalContext &context, qint64 numero);

private:
    VerifyCmd() = delete;
};
