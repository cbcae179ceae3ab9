#pragma once
// Where errors that escape a fire-and-forget task go.
//
// A task is started with spawn(owner, task). Its owner is an object of the screen that started it
// (the screen itself, a button of it, its runner); when the task fails, the failure goes to the
// nearest zone anchored on the owner or on one of its parents, which for widgets is the widget
// tree, the same walk the navigator makes to find a route. So a page pushed over another never
// reports into the page below: pages are siblings under their navigator, not each other's parents.
//
// What a screen shows for an escaped error:
//   - no zone on the way up (the default for screens): the console line
//     "[async] Erro não tratado: <error>" followed by its trace, and nothing on screen;
//   - a screen that must explain it anchors a zone on itself. The start-up screen turns it into
//     its error panel; a screen whose behaviour names a message box for failures shows that box
//     from its handler (over itself, through its WidgetContext); others keep the console line.
// A zone goes away with its anchor. An owner that is gone by the time its task fails still
// reaches the zone that was found when the task was spawned, if that zone is still alive;
// otherwise the console line.
//
// spawn(task) without an owner reaches the zone of an enclosing GuardedZone::Scope (code that runs
// inside a zone's own work, such as a start-up step starting something it does not wait for),
// else the console line. It never picks a zone merely because that zone is alive.

#include <QCoroTask>
#include <QObject>
#include <QPointer>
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

    // The nearest live zone anchored on `object` or one of its parents; nullptr when none.
    static GuardedZone *of(const QObject *object);

    QObject *anchor() const { return m_anchor.data(); }
    quint64 id() const { return m_id; }

    // Hands `error` to the live zone with this id; when there is none, writes the console line.
    static void report(quint64 zoneId, std::exception_ptr error);
    // The console line for an error no zone took.
    static void reportToConsole(std::exception_ptr error);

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
};

// Starts `task` without waiting for it; a failure escaping it goes to the zone of `owner` (see
// above). `owner` may be null: then it is the ownerless form below.
void spawn(QObject *owner, QCoro::Task<> task);

// Starts `task` without an owner: its failure reaches the innermost live GuardedZone::Scope, else
// the console line.
void spawn(QCoro::Task<> task);

} // namespace platform
