#pragma once
// Fire-and-forget tasks: the two kinds of work a task can be, the life of each, and where errors
// that escape it go.
//
// The rule. A screen owns its reads and what it shows: nobody needs them once it is gone, so they
// end with it (their requests aborted). An effect is work whose result lives outside the screen
// that started it: a write to the store server, a print or a label, a device connection, a scan
// or a hook that opens a comanda or removes an item. It belongs to something that outlives the
// screen (nothing, the app context, the scales), runs to its end whatever the user taps, and
// hands its answer to the screen only while that screen is still shown. So there are two ways to
// start a task, and a line says which one it is:
//
//   spawnForScreen(screen, make)  the screen's own reads and presentation; ends with `screen`.
//   spawnEffect(make)             an effect; runs to its end. (spawnEffect(keeper, make): ends
//                                 with `keeper`, which can never be a widget.)
//   co_await effect(make)         inside a screen's task (platform/async.h): `make` runs as an
//                                 effect; the screen's task gets its result only while it lives.
//
// The start of every effect calls checkEffect (platform/async.h), which tells, and in the tests
// fails, when an effect is started inside a screen's task.
//
// spawnForScreen(owner, make). Its owner is an object of the screen that started it (the screen
// itself, a button of it, its runner), and the task lives no longer than its owner: `make` is
// called inside a cancellation scope of the task's own (platform/async.h), inside no other, ended
// when the owner is destroyed, so the task's open requests are aborted and its next await resumes
// it with TaskEnded instead of going on. Nothing the task does after an await runs once its owner
// is gone, and no handler hears of it. A task that needs a screen names the screen (or a part of
// it) as its owner; then no check after an await is needed.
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
// spawnEffect(make) is made outside every cancellation scope, so neither the end of the task
// that starts it nor a time limit around that one stops it. Its failure reaches the zone of an
// enclosing GuardedZone::Scope (code that runs inside a zone's own work, such as a start-up step
// starting something it does not wait for), else the console line. It never picks a zone merely
// because that zone is alive.

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

class QWidget;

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
void spawnKept(QObject *keeper, std::function<QCoro::Task<>()> start);

template<typename Make>
std::function<QCoro::Task<>()> keptStart(Make make)
{
    auto kept = std::make_shared<Make>(std::move(make));
    return [kept] { return (*kept)(); };
}
} // namespace detail

template<typename Make>
concept TaskMaker = std::invocable<Make &> && std::same_as<std::invoke_result_t<Make &>, QCoro::Task<>>;

// Starts a screen's own read or presentation, the task `make()` gives, inside the task's own
// scope, without waiting for it; the task ends when `screen` is destroyed (see above), and a
// failure escaping it goes to the zone of `screen`. `make` is called once, at once; it is kept
// until the task has ended, so a lambda's captures stay valid. An effect must not be started this
// way (checkEffect tells).
template<TaskMaker Make>
void spawnForScreen(QObject *screen, Make make)
{
    detail::spawnOwned(screen, detail::keptStart(std::move(make)));
}

// Starts an effect, the task `make()` gives, outside every cancellation scope: nothing ends it, it
// runs to its end. Its failure reaches the innermost live GuardedZone::Scope, else the console
// line. Code after its awaits that shows something checks that its screen is still there (a
// QPointer); or the screen awaits the effect through effect() and shows the answer itself.
template<TaskMaker Make>
void spawnEffect(Make make)
{
    detail::spawnOwnerless(detail::keptStart(std::move(make)));
}

// The same, ended with `keeper`: an object that outlives every screen (the app context, the
// scales, a reader's service), for effects that mean nothing once their keeper is gone. A widget
// is no keeper: that would tie the effect to a screen again, which the compiler refuses where it
// sees the type and the call refuses (running the effect unkept, with a console line) where it
// does not.
template<typename Keeper, TaskMaker Make>
void spawnEffect(Keeper *keeper, Make make)
{
    static_assert(!std::is_base_of_v<QWidget, Keeper>, "an effect is never kept by a widget");
    detail::spawnKept(keeper, detail::keptStart(std::move(make)));
}

// There is deliberately no form that takes a task already started: such a task made its first
// await in the scope of its caller, so its owner's death could neither abort that request nor
// stop the task when it resumes, and an unkept one would still end with its caller's task.
void spawnForScreen(QObject *owner, QCoro::Task<> task) = delete;
void spawnEffect(QCoro::Task<> task) = delete;

} // namespace platform
