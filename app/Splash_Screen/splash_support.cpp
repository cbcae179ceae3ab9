/*
 * Opens the home screen and shows messages for the start-up screen. showMessageBar tries the
 * root's bar first, then one among the window's children, and creates one on the window only when
 * both are missing.
 */
#include "Splash_Screen/splash_support.h"

#include "Widgets/navigation.h"
#include "Widgets/routes.h"
#include "platform/async.h"
#include "platform/ui/message_bar_host.h"
#include "platform/ui/root_keys.h"


namespace splash_support {

namespace {

// Waits for the push and discards its result, so spawnForScreen gets a plain Task<>.
QCoro::Task<> awaitPush(QCoro::Task<QVariant> push)
{
    co_await std::move(push);
}

} // namespace

void pushHome(QWidget *context)
{
    platform::spawnForScreen(context, [&] { return awaitPush(Navigation::slidePushUnguarded(context, Routes::make<route::InitScreen>())); });
}

void showMessageBar(QWidget *context, const QString &text, qint64 millis)
{
    platform::ui::MessageBarHost *bar = rootScaffoldMessengerKey.currentState();
    if (!bar)
        bar = context->window()->findChild<platform::ui::MessageBarHost *>();
    if (!bar)
        bar = new platform::ui::MessageBarHost(context->window());
    bar->showMessage(text, millis);
}

} // namespace splash_support
