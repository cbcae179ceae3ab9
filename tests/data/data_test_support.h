#pragma once
// Small helpers shared by the data-layer tests: running a coroutine to its end, catching the kind
// of failure it ended with, and a screen context that records its dialogs.

#include "platform/context.h"
#include "platform/errors.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QStringList>
#include <exception>
#include <optional>
#include <type_traits>

namespace datatest {

namespace detail {

template<typename T>
struct Outcome
{
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    bool done = false;
};

template<typename T>
QCoro::Task<> capture(QCoro::Task<T> task, Outcome<T> &outcome, QEventLoop &loop)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome.value = true;
        } else {
            outcome.value = co_await task;
        }
    } catch (...) {
        outcome.error = std::current_exception();
    }
    outcome.done = true;
    loop.quit();
}

} // namespace detail

// Runs a task on a nested event loop until it ends and gives its result or rethrows its failure.
// (QCoro::waitFor never returns when the task fails after it suspended.)
template<typename T>
T run(QCoro::Task<T> task)
{
    QEventLoop loop;
    detail::Outcome<T> outcome;
    auto runner = detail::capture<T>(std::move(task), outcome, loop);
    if (!outcome.done)
        loop.exec();
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

// The type name of the failure `call` throws, or "" when it does not throw.
template<typename Call>
QString failureOf(Call &&call)
{
    try {
        call();
    } catch (const platform::AppError &error) {
        return error.typeName();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// Runs a task on the event loop until it ends; gives the type name of its failure or "".
template<typename T>
QString runFailure(QCoro::Task<T> task)
{
    return failureOf([&] { run(std::move(task)); });
}

class FakeScreen : public platform::ScreenContext
{
public:
    bool mounted() const override { return shown; }
    void showTitleDialog(const QString &title) override { dialogs << title; }

    bool shown = true;
    QStringList dialogs;
};

} // namespace datatest
