#pragma once
// The badge receiver of the identification or authorisation dialog that is open, if any. The scan
// routing hands every code starting with "V" to it first. One slot for the whole process: the
// dialog that opened last owns it, and a dialog that closes empties it only while it still holds
// its own hook, so closing an older dialog never cuts off a newer one.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace LoginModule {

// Takes the scanned code (as scanned); the routing awaits it.
using BarcodeHook = std::function<QCoro::Task<>(QString code)>;

// Empty = no dialog is taking badges. Callers copy the pointer before calling, so the hook stays
// alive while they await it even if its dialog closes meanwhile.
inline std::shared_ptr<const BarcodeHook> onBarcode;

// Installs `hook` and gives back the handle its owner later passes to releaseBarcode.
inline std::shared_ptr<const BarcodeHook> installBarcode(BarcodeHook hook)
{
    onBarcode = std::make_shared<const BarcodeHook>(std::move(hook));
    return onBarcode;
}

// Empties the slot only when it still holds `mine`.
inline void releaseBarcode(const std::shared_ptr<const BarcodeHook> &mine)
{
    if (mine && onBarcode == mine)
        onBarcode.reset();
}

// Installs `hook` for as long as `holder` (the dialog taking the badges) lives: the slot lets go
// of it as `holder` is destroyed, however the dialog ended and whatever its opener's task was
// doing then. A hook released by code after the dialog's await would stay installed when that
// task never resumes, and every later badge scanned on the shell would go to a dialog that is no
// longer there.
inline std::shared_ptr<const BarcodeHook> installBarcode(QObject *holder, BarcodeHook hook)
{
    const std::shared_ptr<const BarcodeHook> mine = installBarcode(std::move(hook));
    QObject::connect(holder, &QObject::destroyed, [weak = std::weak_ptr<const BarcodeHook>(mine)] {
        releaseBarcode(weak.lock());
    });
    return mine;
}

} // namespace LoginModule
