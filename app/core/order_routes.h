#pragma once
// What the widget-free scan routing, comanda openers, fingerprint service and NFC listener need of
// the screens, as a port below them: the order screens to open, the employee identification
// before a comanda opens, the window's message bar and the few dialogs they show. The screens layer installs the real one
// (Screens/order_routes_ui.*); tests install fakes. With none installed, each entry does nothing
// (a push completes at once, a dialog closes at once) and says so on the console.

#include "platform/modal_context.h"
#include "platform/push_guard.h"
#include "platform/route_end.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>

// One open dialog. close() closes exactly this dialog, never the route above or below it, and
// does nothing once it has closed.
class DialogHandle
{
public:
    virtual ~DialogHandle() = default;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    // Completes once the dialog has closed, however it closed (at once if it already has).
    virtual QCoro::Task<> closed() = 0;
};

class OrderRoutes
{
public:
    virtual ~OrderRoutes() = default;

    static void install(std::shared_ptr<OrderRoutes> routes);
    // The installed routes, or a stand-in that opens nothing.
    static std::shared_ptr<OrderRoutes> current();
    static bool installed();

    // The identification asked before a comanda opens (always the dialog when vendedorSempre is
    // on, else only while nobody is identified). True when the comanda may open; a cancelled,
    // dismissed or interrupted one gives false.
    virtual QCoro::Task<bool> identify(std::shared_ptr<platform::ScreenContext> context) = 0;
    // Pushes the product screen over `context` with the guard's `claim`, taken before the opener
    // changed anything; completes with how that screen ended (Refused at once when the claim was
    // refused or the context is gone).
    virtual QCoro::Task<platform::RouteEnd> openProds(std::shared_ptr<platform::ScreenContext> context, platform::PushClaim claim) = 0;
    // Pushes the add-product screen for LocalCmd::prodSelected with `claim`. `whenReturned` runs
    // once, only when that screen was popped (not when it was never pushed, nor when "Início"
    // removed it); then, unless the context was on a product screen, a product screen is pushed
    // again. Completes when all of it is over.
    virtual QCoro::Task<> openAddProd(std::shared_ptr<platform::ScreenContext> context, platform::PushClaim claim,
                                      std::function<void()> whenReturned) = 0;
    // The product screen below, if any, shows its grid again.
    virtual void refreshProds() = 0;
    // A message in the bar at the bottom of the window.
    virtual void showMessageBar(const QString &text) = 0;
    // The top of the application (the root navigator's overlay), or none.
    virtual std::shared_ptr<platform::ModalContext> rootContext() = 0;
    // A dialog over `context` with `title` and a fingerprint picture, no buttons; a tap outside
    // closes it. A context that is gone gives a handle that is already closed.
    virtual std::shared_ptr<DialogHandle> openFingerprintDialog(platform::ScreenContext &context, const QString &title) = 0;
    // A notice over `context`: an information icon, `title`, `text` and one button `button`
    // that closes it; completes when it has closed.
    virtual QCoro::Task<> infoDialog(std::shared_ptr<platform::ScreenContext> context, QString title, QString text, QString button) = 0;
};
