#pragma once
// Where a complete scan goes once the shell has captured it. The routing itself (badges, comanda
// cards, scale labels, product barcodes) plugs in behind these entries; until it does they hand
// the code to a replaceable handler, empty by default, so the shell's side can be tested alone.

#include "platform/modal_context.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>

// Set while a scan is being handled or a scan dialog is open; the shell and the NFC listener
// ignore input while it is set.
inline bool modal = false;

class Barcode
{
public:
    // The screen the scan belongs to; it may be gone by the time the handler looks.
    using Context = std::shared_ptr<platform::ModalContext>;
    using Handler = std::function<QCoro::Task<>(QString code, Context context)>;

    // Every scan of the order shell.
    static QCoro::Task<> processGlobalInput(QString code, Context context);
    // A scanned comanda card (also handed here by the identification dialog).
    static QCoro::Task<> verificaCmd(QString code, Context context);

    // Replace the routing behind each entry; an empty handler makes the entry do nothing.
    static void setProcessGlobalInputHandler(Handler handler);
    static void setVerificaCmdHandler(Handler handler);

private:
    Barcode() = delete;
};
