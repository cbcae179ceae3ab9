#pragma once
// A process-wide handle to one widget of the root (its navigator, its message bar), for code that
// has no screen of its own to start from. Empty until the root attaches it, and again once that
// widget is gone.

#include <QPointer>

namespace platform::ui {

template<typename T>
class GlobalKey
{
public:
    T *currentState() const { return m_state.data(); }
    void attach(T *state) { m_state = state; }

private:
    QPointer<T> m_state;
};

} // namespace platform::ui
