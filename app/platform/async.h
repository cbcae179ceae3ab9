#pragma once
// Small pieces for asynchronous steps on the one event loop: a one-shot event to await, a delay on
// the application clock, a time limit that stops waiting without cancelling the work, and
// fire-and-forget tasks whose escaping errors reach a guarded zone instead of vanishing
// (platform/guarded_zone.h).

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/guarded_zone.h"

#include <QCoroTask>
#include <QEventLoop>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace platform {

// Set once; every coroutine awaiting it resumes then (at once if it is already set).
class Event
{
public:
    void set();
    bool isSet() const { return m_set; }

    auto operator co_await() noexcept
    {
        struct Awaiter
        {
            Event &event;
            bool await_ready() const noexcept { return event.m_set; }
            void await_suspend(std::coroutine_handle<> handle) { event.m_waiters.push_back(handle); }
            void await_resume() const noexcept {}
        };
        return Awaiter{*this};
    }

private:
    bool m_set = false;
    std::vector<std::coroutine_handle<>> m_waiters;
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
    Event event;
};

template<typename T>
Detached forwardInto(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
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
    outcome->event.set();
}

Detached quitWhenSet(Event &event, QEventLoop &loop);

} // namespace detail

// Waits for `task` at most `millis`. On expiry throws TimeoutError; the task itself goes on and
// whatever it gives later is dropped.
template<typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, qint64 millis)
{
    auto outcome = std::make_shared<detail::Outcome<T>>();
    detail::forwardInto<T>(std::move(task), outcome);
    Timer timer;
    if (!outcome->finished)
        timer.start(millis, false, [outcome] { outcome->event.set(); });
    co_await outcome->event;
    timer.stop();
    if (!outcome->finished)
        throw TimeoutError(QStringLiteral("Tempo esgotado após %1 ms").arg(millis));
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
