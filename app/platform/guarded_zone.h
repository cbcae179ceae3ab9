#pragma once
// Fire-and-forget tasks: the life of each, and where errors that escape it go.
//
// A task is started with spawn(owner, make). Its owner is an object of the screen that started it
// (the screen itself, a button of it, its runner), and the task lives no longer than its owner:
// `make` is called inside a cancellation scope of the task's own (platform/async.h), inside no
// other, ended when the owner is destroyed, so the task's open requests are aborted and its next await resumes it
// with TaskEnded instead of going on. Nothing the task does after an await runs once its owner is
// gone, and no handler hears of it. A task that needs a screen names the screen (or a part of it)
// as its owner; then no check after an await is needed.
//
// When the task fails, the failure goes to the nearest zone anchored on the owner or on one of
// its parents, which for widgets is the widget tree, the same walk the navigator makes to find a
// route. So a page pushed over another never reports into the page below: pages are siblings
// under their navigator, not each other's parents.
//
// What a screen shows for an escaped error:
//   - every route has a zone of its own, installed by its navigator: the console line
//     "[<route>] Erro não tratado: <error>" followed by its trace, and nothing on screen;
//   - outside every route, no zone: the console line "[async] Erro não tratado: <error>";
//   - a screen that must explain it anchors a zone on itself. The start-up screen turns it into
//     its error panel; a screen whose behaviour names a message box for failures shows that box
//     from its handler (over itself, through its WidgetContext); others keep the console line.
// A zone goes away with its anchor.
//
// spawn(make) without an owner is the exception: for work that must outlive the screen that
// starts it (a kitchen print sent as the screen closes, a reader's endless loop owned by a
// service). Each such call says why. The task is made outside every cancellation scope, so
// neither the end of the task that starts it nor a time limit around that one stops it. Its
// failure reaches the zone of an enclosing GuardedZone::Scope (code that runs inside a zone's own
// work, such as a start-up step starting something it does not wait for), else the console line.
// It never picks a zone merely because that zone is alive.

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <concepts>
#include <exception>
#include <functional>
#include <memory>

namespace platform {

class GuardedZone
{
public:
    using Handler = std::function<void(std::exception_ptr error)>;

    // A zone for the tasks owned by `anchor` and its children. It lives until it is destroyed or
    // its anchor is; `handler` is never called after either.
    GuardedZone(QObject *anchor, Handler handler);
    ~GuardedZone();
    GuardedZone(const GuardedZone &) = delete;
    GuardedZone &operator=(const GuardedZone &) = delete;

    // Makes a zone owned by `anchor` itself: it goes when the anchor goes.
    static GuardedZone *install(QObject *anchor, Handler handler);
    // The zone a navigator gives each route's host: the console line tagged with `tag`. It yields
    // to any other zone on the same object, whenever that one was made.
    static GuardedZone *installForRoute(QObject *anchor, QString tag);

    // The nearest live zone anchored on `object` or one of its parents; nullptr when none.
    static GuardedZone *of(const QObject *object);

    QObject *anchor() const { return m_anchor.data(); }
    quint64 id() const { return m_id; }

    // Hands `error` to the live zone with this id; when there is none, writes the console line.
    static void report(quint64 zoneId, std::exception_ptr error);
    // The console line for an error no zone took ("[async] ..."), or for a zone tagged `tag`.
    static void reportToConsole(std::exception_ptr error, const QString &tag = QStringLiteral("async"));

    // While a scope lives, spawn(task) without an owner reports to `zone` (innermost scope wins).
    // Scopes follow the C++ stack: they cover only code that runs synchronously inside them.
    class Scope
    {
    public:
        explicit Scope(GuardedZone *zone);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        quint64 m_previous;
    };

private:
    QPointer<QObject> m_anchor;
    Handler m_handler;
    quint64 m_id;
    bool m_forRoute = false;
};

namespace detail {
void spawnOwned(QObject *owner, std::function<QCoro::Task<>()> start);
void spawnOwnerless(std::function<QCoro::Task<>()> start);

template<typename Make>
std::function<QCoro::Task<>()> keptStart(Make make)
{
    auto kept = std::make_shared<Make>(std::move(make));
    return [kept] { return (*kept)(); };
}
} // namespace detail

template<typename Make>
concept TaskMaker = std::invocable<Make &> && std::same_as<std::invoke_result_t<Make &>, QCoro::Task<>>;

// Starts the task `make()` gives, inside the task's own scope, without waiting for it; the task
// ends when `owner` is destroyed (see above), and a failure escaping it goes to the zone of
// `owner`. `make` is called once, at once; it is kept until the task has ended, so a lambda's
// captures stay valid. A null owner makes it the ownerless form below.
template<TaskMaker Make>
void spawn(QObject *owner, Make make)
{
    detail::spawnOwned(owner, detail::keptStart(std::move(make)));
}

// Starts the task `make()` gives without an owner, outside every cancellation scope: its failure
// reaches the innermost live GuardedZone::Scope, else the console line. Nothing ends it: it runs
// to its end.
template<TaskMaker Make>
void spawn(Make make)
{
    detail::spawnOwnerless(detail::keptStart(std::move(make)));
}

// There is deliberately no form that takes a task already started: such a task made its first
// await in the scope of its caller, so its owner's death could neither abort that request nor
// stop the task when it resumes, and an ownerless one would still end with its caller's task.
void spawn(QObject *owner, QCoro::Task<> task) = delete;
void spawn(QCoro::Task<> task) = delete;

} // namespace platform
