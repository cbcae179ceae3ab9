/*
 * Routes every push and pop through the platform navigator found from a context widget. A guarded
 * push spends a PushGuard claim before anything else, then builds a Page route named after the
 * page's class. Each refused push deletes the page and hands back a task that has already
 * finished. The unguarded push skips the claim and keeps the page it opened, and the context it
 * came from, in two static pointers. That context opens nothing more while that page is still
 * mounted.
 */
#include "Widgets/navigation.h"

#include "platform/clock.h"

#include <QWidget>

namespace {

// The answer of an unguarded push that was not made: an invalid QVariant, which callers read as
// "closed with none".
QCoro::Task<QVariant> closedWithNone()
{
    co_return QVariant();
}

// A default RouteEnd, returned for every guarded push that was not made.
QCoro::Task<platform::ui::RouteEnd> refused()
{
    co_return platform::ui::RouteEnd{};
}

} // namespace

bool Navigation::_blockedByDebounce()
{
    return platform::PushGuard::blocked();
}

platform::ui::Route Navigation::_buildRoute(QWidget *page)
{
    platform::ui::Route route;
    // The route name is the most derived Q_OBJECT class name, the same text that isCurrent and
    // Routes::isPageNamed compare against.
    route.name = QString::fromLatin1(page->metaObject()->className());
    route.page = page;
    route.kind = platform::ui::RouteKind::Page;
    return route;
}

QCoro::Task<platform::ui::RouteEnd> Navigation::pushRoute(QPointer<QWidget> context, QWidget *page)
{
    // The QPointer turns null if the context widget was destroyed, so a gone context, like a null
    // page, yields no navigator.
    platform::ui::Navigator *navigator = context && page ? platform::ui::Navigator::of(context) : nullptr;
    if (!navigator) {
        delete page;
        return refused();
    }
    return navigator->pushForEnd(_buildRoute(page));
}

PushClaim Navigation::claimPush()
{
    return platform::PushGuard::claim();
}

QCoro::Task<platform::ui::RouteEnd> Navigation::slidePush(PushClaim claim, QWidget *context, QWidget *page)
{
    // The guard came first: a push dropped below because its screen is gone still counts.
    if (!claim.take()) {
        delete page;
        return refused();
    }
    return pushRoute(context, page);
}

QCoro::Task<platform::ui::RouteEnd> Navigation::slidePushAndRemoveUntil(PushClaim claim, QWidget *context, QWidget *page)
{
    // Because of the short-circuit, claim.take() always runs first, so the claim is spent even
    // when the page is null.
    platform::ui::Navigator *navigator = claim.take() && page ? platform::ui::Navigator::of(context) : nullptr;
    if (!navigator) {
        delete page;
        return refused();
    }
    return navigator->pushAndRemoveAllForEnd(_buildRoute(page));
}

QCoro::Task<QVariant> Navigation::slidePush(QWidget *context, QWidget *page)
{
    // valueOf turns the RouteEnd task into the value the page was closed with.
    return platform::ui::Navigator::valueOf(slidePush(claimPush(), context, page));
}

QCoro::Task<QVariant> Navigation::slidePushAndRemoveUntil(QWidget *context, QWidget *page)
{
    return platform::ui::Navigator::valueOf(slidePushAndRemoveUntil(claimPush(), context, page));
}

QCoro::Task<QVariant> Navigation::slidePushUnguarded(QWidget *context, QWidget *page)
{
    platform::ui::Navigator *navigator = platform::ui::Navigator::of(context);
    // The block holds only while the same context's earlier page still exists and is on the stack.
    // Once that page is popped, the context may push again.
    const bool alreadyOpen = s_unguardedFrom == context && s_unguardedPage && mounted(s_unguardedPage);
    if (!navigator || !page || alreadyOpen) {
        delete page;
        return closedWithNone();
    }
    // Records this push with the guard, so a guarded push right after it is still debounced.
    platform::PushGuard::note();
    s_unguardedFrom = context;
    s_unguardedPage = page;
    return navigator->push(_buildRoute(page));
}

bool Navigation::isCurrentName(QWidget *context, const QString &name)
{
    const platform::ui::Route *route = platform::ui::Navigator::routeOf(context);
    return route && route->name == name;
}

bool Navigation::canPop(QWidget *context)
{
    platform::ui::Navigator *navigator = platform::ui::Navigator::of(context);
    return navigator && navigator->canPop();
}

void Navigation::popWith(QWidget *context, const QVariant &result)
{
    platform::ui::Navigator *navigator = platform::ui::Navigator::of(context);
    // The canPop test keeps the last route on the stack.
    if (navigator && navigator->canPop())
        navigator->pop(result);
}

void Navigation::popOwn(QWidget *context, const QVariant &result)
{
    // This closes the context's own route, not the top one, so routes stacked above it stay.
    if (platform::ui::Navigator *navigator = platform::ui::Navigator::of(context))
        navigator->closeRouteOf(context, result);
}
