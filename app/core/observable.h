#pragma once
// A shared value that screens can watch: it reads and is assigned like the plain value it holds
// (`int n = value;`, `value = 5;`, `if (flag)`), and its notifier emits `changed` whenever an
// assignment really changes it.

#include <QObject>
#include <type_traits>
#include <utility>

class ValueSignals : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ValueSignals)

public:
    using QObject::QObject;

signals:
    void changed();
};

// Values that count, for `+=` and `++`; a flag is not one.
template<typename T>
concept Countable = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

template<typename T>
class Observable
{
public:
    Observable() = default;
    explicit Observable(T initial)
        : m_value(std::move(initial))
    {
    }
    Observable(const Observable &) = delete;

    const T &get() const { return m_value; }
    operator const T &() const { return m_value; }
    // Members of the value: `text->isEmpty()`, `product->descricao` for a pointer.
    decltype(auto) operator->() const
    {
        if constexpr (requires(const T &value) { value.operator->(); })
            return (m_value);
        else
            return &m_value;
    }

    // The record a pointer value points at: `*LocalCmd::prodSelected`.
    decltype(auto) operator*() const requires requires(const T &value) { *value; } { return *m_value; }

    // Emits `changed` only when the value really changes.
    void set(T value)
    {
        if (value == m_value)
            return;
        m_value = std::move(value);
        emit m_signals.changed();
    }
    Observable &operator=(T value)
    {
        set(std::move(value));
        return *this;
    }
    Observable &operator=(const Observable &other)
    {
        set(other.get());
        return *this;
    }

    // Counters: `m_qtdeItens += 1`.
    Observable &operator+=(const T &step) requires Countable<T>
    {
        set(m_value + step);
        return *this;
    }
    Observable &operator-=(const T &step) requires Countable<T>
    {
        set(m_value - step);
        return *this;
    }
    Observable &operator++() requires Countable<T> { return *this += T(1); }
    T operator++(int) requires Countable<T>
    {
        const T before = m_value;
        *this += T(1);
        return before;
    }

    const ValueSignals *notifier() const { return &m_signals; }

private:
    T m_value{};
    ValueSignals m_signals;
};
