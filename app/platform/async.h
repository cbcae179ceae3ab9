#pragma once
// Small pieces for asynchronous steps on the one event loop: a one-shot event to await, a delay on
// the application clock, a time limit that cancels the requests of the work it gave up on, and
// fire-and-forget tasks whose escaping errors reach a guarded zone instead of vanishing
// (platform/guarded_zone.h).
//
// Cancellation scopes. A time limit made with withTimeout(make, millis) calls `make` inside a
// CancelScope of its own and cancels that scope when the time runs out. HttpClient attaches every
// reply it opens to the scope current at that moment and aborts it when the scope is cancelled
// (the caller then gets the scope's TimeoutError), and it refuses to open a request in a scope that
// is already cancelled. The scope follows the work across its awaits without being passed by hand:
// the platform's own resume points (an HTTP reply, Event, and so delay, withTimeout and waitFor)
// remember the scope current when a coroutine suspends and make it current again while they resume
// it; since QCoro resumes the awaiting chain synchronously, everything the work does until it next
// suspends runs in its scope, requests made after its first await included. Awaits on other
// awaitables (a bare QCoro signal or timer, a method channel's call) do not carry the scope: wait
// on them through resumeInScope, or on an Event.
//
// Ended tasks. A task started with an owner (spawn in platform/guarded_zone.h) runs in a scope of
// its own, which is ended when the owner is destroyed: its requests are aborted at once, and every
// await of the task then resumes by throwing TaskEnded (an Event it waits on, a delay, a time
// limit, a reply) instead of going on. So nothing after those awaits runs once its screen is gone:
// the task unwinds, running only destructors and handlers that rethrow, and its frames are freed.

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/guarded_zone.h"

#include <QCoroTask>
#include <QEventLoop>
#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace platform {

// Work that one time limit may cancel together. Scopes nest: cancelling one cancels the scopes
// made inside it. Single-threaded, like everything on the event loop.
class CancelScope : public std::enable_shared_from_this<CancelScope>
{
public:
    CancelScope() = default;
    ~CancelScope();
    CancelScope(const CancelScope &) = delete;
    CancelScope &operator=(const CancelScope &) = delete;

    // A new scope inside the current one (cancelled at once if that one already is).
    static std::shared_ptr<CancelScope> makeChild();
    // The scope the running code belongs to, or null outside every limit.
    static std::shared_ptr<CancelScope> current();

    // Makes a scope current for as long as it lives, then puts the previous one back.
    class Enter
    {
    public:
        explicit Enter(std::shared_ptr<CancelScope> scope);
        ~Enter();
        Enter(const Enter &) = delete;
        Enter &operator=(const Enter &) = delete;

    private:
        std::shared_ptr<CancelScope> m_previous;
    };

    bool isCancelled() const { return bool(m_reason); }
    // Cancelled because the task it covers has ended (TaskEnded): nothing may resume into it.
    bool hasEnded() const { return m_ended; }
    // Cancels the scope with TaskEnded.
    void end();
    // True when the running code's scope has ended; throwIfEnded throws TaskEnded then. The
    // platform's resume points call it as they resume a coroutine.
    static bool currentHasEnded();
    static void throwIfEnded();
    // What cancelled it: the failure that work refused or aborted by it reports.
    std::exception_ptr reason() const { return m_reason; }

    // Runs every hook once (and cancels the scopes inside); later calls do nothing.
    void cancel(std::exception_ptr reason);
    // `hook` runs when the scope is cancelled (at once if it already is). Gives an id for removeHook.
    quint64 onCancel(std::function<void()> hook);
    void removeHook(quint64 id);
    // Stops following the scope it was made in (its limit is over).
    void detach();

    // The scope of a screen's task (spawnForScreen): ends with its screen.
    void markScreenTask() { m_screenTask = true; }
    // True when the running code belongs to a screen's task: its scope, or one it was made in, is
    // a screen task's.
    static bool currentIsScreenTask();

private:
    std::exception_ptr m_reason;
    bool m_ended = false;
    bool m_screenTask = false;
    std::map<quint64, std::function<void()>> m_hooks;
    quint64 m_nextHook = 1;
    std::weak_ptr<CancelScope> m_parent;
    quint64 m_parentHook = 0;
};

// Set once; every coroutine awaiting it resumes then, on the next turn of the event loop (at once,
// without suspending, if it is already set). Resuming later means the code after the co_await
// never runs inside set() and so never inside whatever called it (a pop, a destructor). The event
// may be destroyed before its waiters resume; they do not touch it again. A waiter whose task ends
// (its scope's owner is gone) is resumed then, from the event loop, with TaskEnded, whether or not
// the event is ever set (and even when the event is gone).
class Event
{
public:
    Event() = default;
    Event(const Event &) = delete;
    Event &operator=(const Event &) = delete;

    void set();
    bool isSet() const { return m_set; }

    // One suspended coroutine; shared by the event and its scope's end hook, so that whichever
    // resumes it first is the only one.
    struct Waiter
    {
        std::coroutine_handle<> handle;
        std::shared_ptr<CancelScope> scope;
        quint64 hook = 0;
        bool pending = true;
    };

    auto operator co_await() noexcept
    {
        struct Awaiter
        {
            Event &event;
            bool await_ready() const noexcept { return event.m_set || CancelScope::currentHasEnded(); }
            void await_suspend(std::coroutine_handle<> handle) { event.m_waiters.push_back(enlist(handle)); }
            void await_resume() const { CancelScope::throwIfEnded(); }
        };
        return Awaiter{*this};
    }

private:
    static std::shared_ptr<Waiter> enlist(std::coroutine_handle<> handle);

    bool m_set = false;
    std::vector<std::shared_ptr<Waiter>> m_waiters;
};

// Completes after `millis` on the application clock.
QCoro::Task<> delay(qint64 millis);

namespace detail {

// A coroutine nobody awaits: it runs to its end on its own and frees itself.
struct Detached
{
    struct promise_type
    {
        Detached get_return_object() noexcept { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
};

template<typename T>
struct Outcome
{
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    bool finished = false;
    bool expired = false;
    // An effect's: the screen's task that awaited it ended first, and nobody takes the result.
    bool abandoned = false;
    Event event;
    std::shared_ptr<CancelScope> scope;
};

void reportAbandonedEffect(std::exception_ptr error);

template<typename T>
Detached forwardInto(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome, std::shared_ptr<void> keepAlive = {})
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome->value = true;
        } else {
            outcome->value = co_await task;
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->finished = true;
    keepAlive.reset();
    if (outcome->abandoned) {
        if (outcome->error)
            reportAbandonedEffect(outcome->error);
        co_return;
    }
    outcome->event.set();
}

template<typename Task>
struct TaskValue;
template<typename T>
struct TaskValue<QCoro::Task<T>>
{
    using type = T;
};

Detached quitWhenSet(Event &event, QEventLoop &loop);

} // namespace detail

// Starts `make()` inside a cancellation scope of its own and waits for it at most `millis`. On
// expiry the scope is cancelled first (its requests are aborted, their connections freed, and the
// work sees TimeoutError where it awaited them, so it ends without committing what it was
// reading), then TimeoutError is thrown here. `make` is kept alive until the work has ended, so a
// lambda coroutine's captures stay valid.
//
// There is deliberately no form that takes a task already started: such a task opened its
// requests outside the limit's scope, so nothing could abort them, and a request to a hung server
// would keep its connection and its coroutine frames for as long as the process lives.
template<typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, qint64 millis) = delete;
template<typename Make>
    requires std::invocable<Make &>
std::invoke_result_t<Make &> withTimeout(Make make, qint64 millis)
{
    using T = typename detail::TaskValue<std::invoke_result_t<Make &>>::type;
    // Everything the timer and the work share lives in one shared outcome, not in this frame.
    auto outcome = std::make_shared<detail::Outcome<T>>();
    outcome->scope = CancelScope::makeChild();
    {
        auto kept = std::make_shared<Make>(std::move(make));
        CancelScope::Enter enter(outcome->scope);
        detail::forwardInto<T>((*kept)(), outcome, kept);
    }
    Timer timer;
    if (!outcome->finished) {
        timer.start(millis, false, [outcome, millis] {
            if (outcome->finished)
                return;
            outcome->expired = true;
            outcome->scope->cancel(std::make_exception_ptr(TimeoutError(QStringLiteral("Tempo esgotado após %1 ms").arg(millis))));
            outcome->event.set();
        });
    }
    co_await outcome->event;
    timer.stop();
    outcome->scope->detach();
    if (outcome->expired)
        throw TimeoutError(QStringLiteral("Tempo esgotado após %1 ms").arg(millis));
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*outcome->value);
}

// Awaits `task` (already started, in the current scope) and resumes the caller through an Event: in
// the caller's scope, and never into a task that has ended. For awaits whose own resume point
// knows nothing of scopes (a method channel's call, a QCoro signal).
template<typename T>
QCoro::Task<T> resumeInScope(QCoro::Task<T> task)
{
    auto outcome = std::make_shared<detail::Outcome<T>>();
    detail::forwardInto<T>(std::move(task), outcome);
    co_await outcome->event;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*outcome->value);
}

// Called where an effect starts (a write to the store server, a print or a label, a device
// connection, the hook that opens a comanda or removes an item). Started inside a screen's task,
// the effect would end with the screen: that is a fault of its caller, which should start it
// through spawnEffect or effect(). It is told on the console ("[async] <what> ... tela"); with
// QUILLO_EFFECT_CHECK=abort in the environment, as the tests run, the process stops there.
void checkEffect(const QString &what);

// Runs `make()` as an effect (see platform/guarded_zone.h) and waits for its result: the effect
// is made outside every cancellation scope and runs to its end, while the awaiting task, a
// screen's, may end meanwhile; then the result is dropped, and a failure goes to the console
// line. So a screen writes, prints or connects in reading order, and only what follows the await,
// its answer, ends with the screen. `make` is kept alive until the effect has ended.
template<typename T>
QCoro::Task<T> effect(QCoro::Task<T> task) = delete;
template<typename Make>
    requires std::invocable<Make &>
std::invoke_result_t<Make &> effect(Make make)
{
    using T = typename detail::TaskValue<std::invoke_result_t<Make &>>::type;
    auto outcome = std::make_shared<detail::Outcome<T>>();
    {
        auto kept = std::make_shared<Make>(std::move(make));
        CancelScope::Enter outside(nullptr);
        detail::forwardInto<T>((*kept)(), outcome, kept);
    }
    try {
        co_await outcome->event;
    } catch (const TaskEnded &) {
        outcome->abandoned = true;
        // It may have ended already, its answer waiting on the loop's next turn.
        if (outcome->finished && outcome->error)
            detail::reportAbandonedEffect(outcome->error);
        throw;
    }
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*outcome->value);
}

// Runs a nested event loop until `task` ends and gives its result or rethrows its failure. For
// tests and tools only. (QCoro::waitFor never returns when the task throws: do not use it.)
template<typename T>
T waitFor(QCoro::Task<T> task)
{
    auto outcome = std::make_shared<detail::Outcome<T>>();
    detail::forwardInto<T>(std::move(task), outcome);
    if (!outcome->finished) {
        QEventLoop loop;
        detail::quitWhenSet(outcome->event, loop);
        loop.exec();
    }
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

} // namespace platform
