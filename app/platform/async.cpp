#include "platform/async.h"

#include "platform/console.h"

#include <QCoreApplication>
#include <cstdlib>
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

void resumeOne(const std::shared_ptr<Event::Waiter> &waiter)
{
    if (!waiter->pending)
        return;
    waiter->pending = false;
    if (waiter->scope && waiter->hook)
        waiter->scope->removeHook(waiter->hook);
    CancelScope::Enter enter(waiter->scope);
    waiter->handle.resume();
}

void resumeAll(const std::vector<std::shared_ptr<Event::Waiter>> &waiters)
{
    for (const auto &waiter : waiters)
        resumeOne(waiter);
}

// Waiters whose resume is queued. A resume still queued when the process ends (the window closed,
// its navigator told its routes' waiters they were removed, and the event loop did not turn
// again) is dropped with the queue; the tasks it would have resumed are alive, not lost: this
// list, never destroyed, keeps them in view of the leak checker and of a debugger, as
// pendingDelays does.
std::unordered_set<std::shared_ptr<Event::Waiter>> &queuedWaiters()
{
    static auto *queued = new std::unordered_set<std::shared_ptr<Event::Waiter>>;
    return *queued;
}

// From the event loop, never from inside the code that ends or sets.
void resumeLater(std::vector<std::shared_ptr<Event::Waiter>> waiters)
{
    auto *app = QCoreApplication::instance();
    if (!app) {
        resumeAll(waiters);
        return;
    }
    for (const auto &waiter : waiters)
        queuedWaiters().insert(waiter);
    QMetaObject::invokeMethod(
        app,
        [waiters = std::move(waiters)] {
            for (const auto &waiter : waiters)
                queuedWaiters().erase(waiter);
            resumeAll(waiters);
        },
        Qt::QueuedConnection);
}

bool isTaskEnded(const std::exception_ptr &reason)
{
    try {
        std::rethrow_exception(reason);
    } catch (const TaskEnded &) {
        return true;
    } catch (...) {
    }
    return false;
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

void CancelScope::end()
{
    cancel(std::make_exception_ptr(TaskEnded()));
}

bool CancelScope::currentHasEnded()
{
    const auto &scope = currentScope();
    return scope && scope->m_ended;
}

void CancelScope::throwIfEnded()
{
    if (currentHasEnded())
        throw TaskEnded();
}

bool CancelScope::currentIsScreenTask()
{
    for (std::shared_ptr<CancelScope> scope = currentScope(); scope; scope = scope->m_parent.lock()) {
        if (scope->m_screenTask)
            return true;
    }
    return false;
}

void checkEffect(const QString &what)
{
    if (!CancelScope::currentIsScreenTask())
        return;
    console(QStringLiteral("[async] %1 começou dentro de uma tarefa de tela e terminaria com ela").arg(what));
    static const bool abortOnIt = qEnvironmentVariable("QUILLO_EFFECT_CHECK") == QLatin1String("abort");
    if (abortOnIt)
        std::abort();
}

void CancelScope::cancel(std::exception_ptr reason)
{
    if (m_reason)
        return;
    m_reason = reason ? reason : std::make_exception_ptr(AppError(QStringLiteral("Cancelado")));
    m_ended = isTaskEnded(m_reason);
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

std::shared_ptr<Event::Waiter> Event::enlist(std::coroutine_handle<> handle)
{
    auto waiter = std::make_shared<Waiter>();
    waiter->handle = handle;
    waiter->scope = CancelScope::current();
    if (waiter->scope) {
        // Held by the hook itself: a task that ends is resumed even if this event is gone by then.
        waiter->hook = waiter->scope->onCancel([waiter] {
            if (waiter->pending && waiter->scope->hasEnded()) {
                waiter->hook = 0;
                resumeLater({waiter});
            }
        });
    }
    return waiter;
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
    resumeLater(std::move(waiters));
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

void reportAbandonedEffect(std::exception_ptr error)
{
    GuardedZone::reportToConsole(error);
}

Detached quitWhenSet(Event &event, QEventLoop &loop)
{
    co_await event;
    loop.quit();
}

} // namespace detail

} // namespace platform
