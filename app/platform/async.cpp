#include "platform/async.h"

#include "platform/console.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <unordered_set>
#include <utility>
#include <vector>

namespace platform {

namespace {

std::shared_ptr<CancelScope> &currentScope()
{
    static std::shared_ptr<CancelScope> scope;
    return scope;
}

// The delays now running. A task still waiting in one when the process ends (a reader's or a
// scale's endless loop, a step due after the window closed) is alive, not lost: this list, never
// destroyed, keeps it in view of the leak checker and of a debugger.
std::unordered_set<const Event *> &pendingDelays()
{
    static auto *pending = new std::unordered_set<const Event *>;
    return *pending;
}

struct PendingDelay
{
    explicit PendingDelay(const Event *event)
        : event(event)
    {
        pendingDelays().insert(event);
    }
    ~PendingDelay() { pendingDelays().erase(event); }
    const Event *event;
};

void resumeAll(const std::vector<Event::Waiter> &waiters)
{
    for (const auto &waiter : waiters) {
        CancelScope::Enter enter(waiter.scope);
        waiter.handle.resume();
    }
}

} // namespace

CancelScope::~CancelScope()
{
    detach();
}

std::shared_ptr<CancelScope> CancelScope::makeChild()
{
    auto scope = std::make_shared<CancelScope>();
    if (const auto parent = current()) {
        scope->m_parent = parent;
        std::weak_ptr<CancelScope> child = scope;
        scope->m_parentHook = parent->onCancel([child, parent = std::weak_ptr<CancelScope>(parent)] {
            const auto alive = child.lock();
            const auto outer = parent.lock();
            if (alive && outer)
                alive->cancel(outer->reason());
        });
    }
    return scope;
}

std::shared_ptr<CancelScope> CancelScope::current()
{
    return currentScope();
}

CancelScope::Enter::Enter(std::shared_ptr<CancelScope> scope)
    : m_previous(std::exchange(currentScope(), std::move(scope)))
{
}

CancelScope::Enter::~Enter()
{
    currentScope() = std::move(m_previous);
}

void CancelScope::cancel(std::exception_ptr reason)
{
    if (m_reason)
        return;
    m_reason = reason ? reason : std::make_exception_ptr(AppError(QStringLiteral("Cancelado")));
    // The hooks may resume work that adds or removes hooks of this scope: take them all first.
    auto hooks = std::move(m_hooks);
    m_hooks.clear();
    for (auto &[id, hook] : hooks)
        hook();
}

quint64 CancelScope::onCancel(std::function<void()> hook)
{
    if (m_reason) {
        hook();
        return 0;
    }
    const quint64 id = m_nextHook++;
    m_hooks.emplace(id, std::move(hook));
    return id;
}

void CancelScope::removeHook(quint64 id)
{
    m_hooks.erase(id);
}

void CancelScope::detach()
{
    if (const auto parent = m_parent.lock())
        parent->removeHook(m_parentHook);
    m_parent.reset();
    m_parentHook = 0;
}

void Event::set()
{
    if (m_set)
        return;
    m_set = true;
    auto waiters = std::move(m_waiters);
    m_waiters.clear();
    if (waiters.empty())
        return;
    // The waiters are taken out of the event, so the queued call needs nothing of it: the event
    // may be gone by the time they resume.
    if (auto *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [waiters = std::move(waiters)] { resumeAll(waiters); }, Qt::QueuedConnection);
    else
        resumeAll(waiters);
}

QCoro::Task<> delay(qint64 millis)
{
    auto done = std::make_shared<Event>();
    const PendingDelay pending(done.get());
    Timer timer;
    timer.start(millis, false, [done] { done->set(); });
    co_await *done;
}

namespace detail {

Detached quitWhenSet(Event &event, QEventLoop &loop)
{
    co_await event;
    loop.quit();
}

} // namespace detail

} // namespace platform
