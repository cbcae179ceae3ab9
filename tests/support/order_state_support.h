#pragma once
// The order state in tests: each test takes a fresh one (FreshOrder in init()), and arranges it
// with the same named operations the application uses.

#include "core/order_state.h"

#include <QString>
#include <optional>

// A fresh order state per test: `m_order.renew()` in init() drops the last test's one first.
class FreshOrder
{
public:
    void renew()
    {
        m_scope.reset();
        m_scope.emplace();
    }
    OrderState &state() { return m_scope ? m_scope->state() : OrderState::current(); }

private:
    std::optional<OrderState::Scope> m_scope;
};

// Types `text` into one of the keypad's entries, key by key, as the keypad does.
inline void typeEntry(OrderState::Entry entry, const QString &text)
{
    for (const QChar c : text)
        OrderState::current().type(entry, QString(c));
}
