/*
 * Holds the process's one OrderRoutes in a function-local static: install replaces it, installed
 * tells whether one is set, and current hands it out. With none set, current makes a fresh
 * NoRoutes, whose entries complete at once and log to the console what they would have opened.
 */
#include "core/order_routes.h"

#include "platform/console.h"

namespace {

using platform::console;

class ClosedDialog : public DialogHandle
{
public:
    bool isOpen() const override { return false; }
    void close() override {}
    // Completes at once, so a caller awaiting it resumes without waiting for a close.
    QCoro::Task<> closed() override { co_return; }
};

// Before the screens install theirs (a process without widgets): nothing opens.
class NoRoutes : public OrderRoutes
{
public:
    QCoro::Task<bool> identify(std::shared_ptr<platform::ScreenContext>) override
    {
        say(QStringLiteral("identificação"));
        // False, so no comanda opens while no routes are installed.
        co_return false;
    }
    QCoro::Task<platform::RouteEnd> openProds(std::shared_ptr<platform::ScreenContext>, platform::PushClaim) override
    {
        say(QStringLiteral("tela de produtos"));
        co_return platform::RouteEnd{};
    }
    QCoro::Task<> openAddProd(std::shared_ptr<platform::ScreenContext>, platform::PushClaim, std::function<void()>) override
    {
        say(QStringLiteral("tela de adicionar produto"));
        co_return;
    }
    void refreshProds() override {}
    // Logs the message itself, not the note about missing screens that the other entries give.
    void showMessageBar(const QString &text) override { console(QStringLiteral("[OrderRoutes] ") + text); }
    std::shared_ptr<platform::ModalContext> rootContext() override { return nullptr; }
    std::shared_ptr<DialogHandle> openFingerprintDialog(platform::ScreenContext &, const QString &) override
    {
        say(QStringLiteral("diálogo de digital"));
        return std::make_shared<ClosedDialog>();
    }
    QCoro::Task<> infoDialog(std::shared_ptr<platform::ScreenContext>, QString title, QString, QString) override
    {
        say(title);
        co_return;
    }

private:
    static void say(const QString &what) { console(QStringLiteral("[OrderRoutes] sem telas: ") + what); }
};

// install(nullptr) empties the slot again, and current then falls back to NoRoutes.
std::shared_ptr<OrderRoutes> &slot()
{
    static std::shared_ptr<OrderRoutes> routes;
    return routes;
}

} // namespace

void OrderRoutes::install(std::shared_ptr<OrderRoutes> routes)
{
    slot() = std::move(routes);
}

std::shared_ptr<OrderRoutes> OrderRoutes::current()
{
    // A new one on each call; it holds no state, so nothing is lost between calls.
    if (!slot())
        return std::make_shared<NoRoutes>();
    return slot();
}

bool OrderRoutes::installed()
{
    return bool(slot());
}
