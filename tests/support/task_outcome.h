#pragma once
// Looks at a task's outcome without blocking: a test starts the task, drives the clock or the
// simulator, and checks whether it has finished and with what. Free of widgets, so service tests
// use it as well as screen tests.

#include <QCoroTask>
#include <memory>

template<typename T>
struct Outcome
{
    bool done = false;
    T value{};
};

template<typename T>
QCoro::Task<> collectInto(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    outcome->value = co_await task;
    outcome->done = true;
}

// Starts watching `task`; the outcome fills in when it completes (at once if it already has).
template<typename T>
std::shared_ptr<Outcome<T>> watch(QCoro::Task<T> task)
{
    auto outcome = std::make_shared<Outcome<T>>();
    collectInto<T>(std::move(task), outcome);
    return outcome;
}
