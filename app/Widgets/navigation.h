#pragma once
// Every change of screen goes through here: one slide transition for all pages, a guard against
// double taps, and tests on the navigation stack. The context is a widget of the calling screen;
// it counts as mounted while that screen's route is still on its navigator's stack.

#include "platform/push_guard.h"
#include "platform/ui/navigator.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class QWidget;

// The double-tap guard's answer (platform/push_guard.h): claimed before anything is changed
// for a push, spent by the push it was taken for.
using PushClaim = platform::PushClaim;

class Navigation
{
public:
    using RouteEnd = platform::ui::RouteEnd;

    // Runs the double-tap guard now. An accepted claim counts as the last accepted push, and the
    // push that spends it as of its own time.
    static PushClaim claimPush();

    // The guarded pushes with the guard already run: they tell how the page ended. A refused
    // claim, or a context that is gone, pushes nothing (the page is deleted) and ends Refused; so
    // does a page that is null (a route the table could not build).
    static QCoro::Task<RouteEnd> slidePush(PushClaim claim, QWidget *context, QWidget *page);
    static QCoro::Task<RouteEnd> slidePushAndRemoveUntil(PushClaim claim, QWidget *context, QWidget *page);

    // Pushes `page` with the slide route; completes with the value the page is closed with. When
    // the guard refuses the push or the context is gone, nothing is pushed, the page is deleted and
    // the task completes at once with none.
    static QCoro::Task<QVariant> slidePush(QWidget *context, QWidget *page);

    // Same guard and mounted test; then `page` becomes the only route on the stack.
    static QCoro::Task<QVariant> slidePushAndRemoveUntil(QWidget *context, QWidget *page);

    // For the end of start-up only. A start-up that ends less than 600 ms after the previous push
    // (the last retry tapped quickly, or everything answering at once) would have its guarded push
    // refused and leave the terminal on the finished start-up screen for good. This push skips the
    // double-tap guard (and so does not care what else was pushed meanwhile); what the guard
    // protects against is handled here instead: while the page that one context opened this way is
    // still on the stack, that context opens nothing more, so a second tap on "Continuar" does not
    // stack a second home screen. An accepted push still counts as the last push for the guard.
    static QCoro::Task<QVariant> slidePushUnguarded(QWidget *context, QWidget *page);

    // Pushes `page` (guarded) and waits for its result. When it is over (popped, or refused at
    // once) and the context's route was not an R route to begin with and the context is still
    // mounted, pushes what `builder` makes (slide route, no guard) and waits until that is closed
    // too. A page removed with the stack brings no way back. Gives the first page's result.
    template<typename T, typename R>
    static QCoro::Task<std::optional<T>> slidePushReturningTo(QWidget *context, QWidget *page,
                                                              std::function<QWidget *()> builder)
    {
        return slidePushReturningTo<T, R>(claimPush(), context, page, std::move(builder));
    }
    // The same with the guard already claimed (refused: the page is not pushed, the way back is).
    template<typename T, typename R>
    static QCoro::Task<std::optional<T>> slidePushReturningTo(PushClaim claim, QWidget *context, QWidget *page,
                                                              std::function<QWidget *()> builder);

    // The same, telling how the first page ended: a step that belongs to coming back runs only on
    // Popped.
    template<typename R>
    static QCoro::Task<RouteEnd> slidePushReturningToEnd(PushClaim claim, QWidget *context, QWidget *page,
                                                         std::function<QWidget *()> builder);

    // Whether the route holding `context` is the route of a T page (a screen class, or a route of
    // Widgets/routes.h); false when not mounted.
    template<typename T>
    static bool isCurrent(QWidget *context)
    {
        if constexpr (requires { T::name; })
            return isCurrentName(context, QString::fromLatin1(T::name));
        else
            return isCurrentName(context, QString::fromLatin1(T::staticMetaObject.className()));
    }

    // Closes the top route of the context's navigator with `result`, when the context is mounted
    // and the navigator has a route to pop; otherwise does nothing.
    template<typename T = QVariant>
    static void pop(QWidget *context, const std::optional<T> &result = std::nullopt)
    {
        if constexpr (std::is_same_v<T, QVariant>)
            popWith(context, result.value_or(QVariant()));
        else
            popWith(context, result ? QVariant::fromValue(*result) : QVariant());
    }

    // Closes the route that holds `context` itself with `result`, even when other routes stand
    // above it; nothing when the context is not mounted or its route is the only one.
    static void popOwn(QWidget *context, const QVariant &result = QVariant());

    static bool canPop(QWidget *context);
    static bool mounted(QWidget *context) { return platform::ui::Navigator::isMounted(context); }

    // Forgets the last accepted push, for tests that install a fresh clock.
    static void resetGuard() { platform::PushGuard::reset(); }

private:
    static bool _blockedByDebounce();
    static platform::ui::Route _buildRoute(QWidget *page);
    static QCoro::Task<RouteEnd> pushRoute(QPointer<QWidget> context, QWidget *page);
    static bool isCurrentName(QWidget *context, const QString &name);
    static void popWith(QWidget *context, const QVariant &result);

    // The last page opened by slidePushUnguarded, and from where.
    static inline QPointer<QWidget> s_unguardedFrom;
    static inline QPointer<QWidget> s_unguardedPage;
};

template<typename R>
QCoro::Task<Navigation::RouteEnd> Navigation::slidePushReturningToEnd(PushClaim claim, QWidget *context, QWidget *page,
                                                                      std::function<QWidget *()> builder)
{
    QPointer<QWidget> guarded = context;
    const bool wasOnR = isCurrent<R>(context);
    const RouteEnd end = co_await slidePush(std::move(claim), context, page);
    if (end.how != RouteEnd::How::Removed && !wasOnR && guarded && mounted(guarded)) {
        QWidget *back = builder();
        co_await pushRoute(guarded, back);
    }
    co_return end;
}

template<typename T, typename R>
QCoro::Task<std::optional<T>> Navigation::slidePushReturningTo(PushClaim claim, QWidget *context, QWidget *page,
                                                                std::function<QWidget *()> builder)
{
    const RouteEnd end = co_await slidePushReturningToEnd<R>(std::move(claim), context, page, std::move(builder));
    const QVariant result = end.value;
    if (!result.isValid())
        co_return std::nullopt;
    if constexpr (std::is_same_v<T, QVariant>)
        co_return result;
    else
        co_return result.value<T>();
}
