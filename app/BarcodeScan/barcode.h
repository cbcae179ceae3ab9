#pragma once
// Where a complete scan goes once the shell has captured it: an employee badge, a comanda card,
// a scale label or a product barcode. The screens it opens and the identification it asks for go
// through OrderRoutes, so this stays free of widgets.

#include "BaseConfigs/local_cmd.h"
#include "platform/modal_context.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>

// Set while a scan is being handled or a scan dialog is open; the shell and the NFC listener
// ignore input while it is set. Read-only: the scan routing sets and clears it through the order
// state (OrderState::setScanBusy).
inline const OrderField<bool> modal{&OrderState::scanBusy};

class Barcode
{
public:
    // The screen the scan belongs to; it may be gone by the time the routing looks.
    using Context = std::shared_ptr<platform::ModalContext>;
    using Handler = std::function<QCoro::Task<>(QString code, Context context)>;

    // Every scan of the order shell.
    static QCoro::Task<> processGlobalInput(QString code, Context context);
    // A scanned comanda card (also handed here by the identification dialog).
    static QCoro::Task<> verificaCmd(QString code, Context context);
    // A scanned product barcode or scale label.
    static QCoro::Task<> verificaProd(QString code, Context context);

    // For tests of the callers: a handler set here replaces the routing behind the entry; an
    // empty one puts the routing back.
    static void setProcessGlobalInputHandler(Handler handler);
    static void setVerificaCmdHandler(Handler handler);

private:
    Barcode() = delete;
};
