#pragma once
// What a service needs to know of the screen that called it, without knowing any widget: whether
// that screen is still shown, and a way to put a message dialog over it. The widget layer
// implements it for real screens; tests use a small fake.

#include <QCoroTask>
#include <QString>
#include <memory>

namespace platform {

class ScreenContext
{
public:
    ScreenContext() = default;
    // A copy is another screen, with a life of its own.
    ScreenContext(const ScreenContext &) {}
    ScreenContext &operator=(const ScreenContext &) { return *this; }
    virtual ~ScreenContext() = default;

    // Expires when this context is destroyed. Work that outlives the call that was handed the
    // context (a connection that reports back later) keeps this instead of trusting the pointer.
    std::weak_ptr<const void> lifetime() const { return m_lifetime; }
    virtual bool mounted() const = 0;
    // A dialog whose only content is its title, closed by a tap outside it.
    virtual void showTitleDialog(const QString &title) = 0;
    // The same dialog, completing when the user has closed it (at once when nothing could open).
    // A context that cannot wait for its dialogs just opens it.
    virtual QCoro::Task<> titleDialog(QString title)
    {
        showTitleDialog(title);
        co_return;
    }

private:
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
};

} // namespace platform
