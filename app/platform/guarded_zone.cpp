#include "platform/guarded_zone.h"

#include "platform/async.h"
#include "platform/console.h"
#include "platform/errors.h"

#include <coroutine>
#include <vector>

namespace platform {

namespace {

// A coroutine nobody awaits: it runs to its end on its own and frees itself.
struct Detached
{
    struct promise_type
    {
        Detached get_return_object() noexcept { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
};

std::vector<GuardedZone *> &zones()
{
    static std::vector<GuardedZone *> all;
    return all;
}

quint64 g_nextZoneId = 1;
// The zone of the innermost live Scope; 0 for none.
quint64 g_scopeZone = 0;

GuardedZone *zoneWithId(quint64 id)
{
    if (id == 0)
        return nullptr;
    for (GuardedZone *zone : zones()) {
        if (zone->id() == id)
            return zone->anchor() ? zone : nullptr;
    }
    return nullptr;
}

// Owns an installed zone as a child of its anchor.
class ZoneHolder : public QObject
{
public:
    ZoneHolder(QObject *anchor, GuardedZone::Handler handler)
        : QObject(anchor)
        , zone(anchor, std::move(handler))
    {
    }
    GuardedZone zone;
};

Detached runSpawned(QCoro::Task<> task, QPointer<QObject> owner, bool hadOwner, quint64 zoneAtSpawn,
                    std::shared_ptr<CancelScope> life = {}, QMetaObject::Connection ownerGone = {},
                    std::function<QCoro::Task<>()> keep = {})
{
    try {
        co_await task;
    } catch (const TaskEnded &) {
        // Its owner went: the task stopped where it waited, as it should; nobody is told.
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // The owner's tree as it is now, when the owner is still there; else the zone found at
        // the start, if it is still alive.
        GuardedZone *zone = hadOwner && owner ? GuardedZone::of(owner) : nullptr;
        GuardedZone::report(zone ? zone->id() : zoneAtSpawn, error);
    }
    QObject::disconnect(ownerGone);
    if (life)
        life->detach();
    keep = nullptr;
}

} // namespace

GuardedZone::GuardedZone(QObject *anchor, Handler handler)
    : m_anchor(anchor)
    , m_handler(std::move(handler))
    , m_id(g_nextZoneId++)
{
    zones().push_back(this);
}

GuardedZone::~GuardedZone()
{
    std::erase(zones(), this);
}

GuardedZone *GuardedZone::install(QObject *anchor, Handler handler)
{
    return &(new ZoneHolder(anchor, std::move(handler)))->zone;
}

GuardedZone *GuardedZone::installForRoute(QObject *anchor, QString tag)
{
    GuardedZone *zone = install(anchor, [tag](std::exception_ptr error) { reportToConsole(error, tag); });
    zone->m_forRoute = true;
    return zone;
}

GuardedZone *GuardedZone::of(const QObject *object)
{
    for (const QObject *o = object; o; o = o->parent()) {
        // The newest zone on an object wins, so a screen can narrow what an older one does; a
        // route's own zone only when the screen made none.
        const auto &all = zones();
        GuardedZone *routeZone = nullptr;
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if ((*it)->m_anchor != o)
                continue;
            if (!(*it)->m_forRoute)
                return *it;
            if (!routeZone)
                routeZone = *it;
        }
        if (routeZone)
            return routeZone;
    }
    return nullptr;
}

void GuardedZone::report(quint64 zoneId, std::exception_ptr error)
{
    GuardedZone *zone = zoneWithId(zoneId);
    if (zone && zone->m_handler) {
        // A copy: the handler may destroy its own zone.
        const Handler handler = zone->m_handler;
        handler(error);
        return;
    }
    reportToConsole(error);
}

void GuardedZone::reportToConsole(std::exception_ptr error, const QString &tag)
{
    QString line = QLatin1Char('[') + tag + QStringLiteral("] Erro não tratado: ") + errorText(error);
    const QString trace = errorTrace(error);
    if (!trace.isEmpty())
        line += QLatin1Char('\n') + trace;
    console(line);
}

GuardedZone::Scope::Scope(GuardedZone *zone)
    : m_previous(g_scopeZone)
{
    g_scopeZone = zone ? zone->id() : 0;
}

GuardedZone::Scope::~Scope()
{
    g_scopeZone = m_previous;
}

namespace detail {

void spawnOwnerless(std::function<QCoro::Task<>()> start)
{
    QCoro::Task<> task;
    {
        CancelScope::Enter outside(nullptr);
        task = start();
    }
    runSpawned(std::move(task), QPointer<QObject>(), false, g_scopeZone, {}, {}, std::move(start));
}

namespace {

void spawnEndedWith(QObject *owner, std::function<QCoro::Task<>()> start, bool forScreen)
{
    GuardedZone *zone = GuardedZone::of(owner);
    // A scope of its own, in no other: the task lives as long as its owner, whatever ends the
    // code that started it (its own task, a time limit around it).
    auto life = std::make_shared<CancelScope>();
    if (forScreen)
        life->markScreenTask();
    std::weak_ptr<CancelScope> weakLife = life;
    auto ownerGone = QObject::connect(owner, &QObject::destroyed, [weakLife] {
        if (const auto scope = weakLife.lock())
            scope->end();
    });
    QCoro::Task<> task;
    {
        CancelScope::Enter enter(life);
        task = start();
    }
    runSpawned(std::move(task), QPointer<QObject>(owner), true, zone ? zone->id() : 0, life, ownerGone, std::move(start));
}

} // namespace

void spawnOwned(QObject *owner, std::function<QCoro::Task<>()> start)
{
    if (!owner) {
        spawnOwnerless(std::move(start));
        return;
    }
    spawnEndedWith(owner, std::move(start), true);
}

void spawnKept(QObject *keeper, std::function<QCoro::Task<>()> start)
{
    if (keeper && keeper->isWidgetType()) {
        console(QStringLiteral("[async] Um efeito não pode terminar com uma tela (%1): segue sem dono")
                    .arg(QString::fromLatin1(keeper->metaObject()->className())));
        keeper = nullptr;
    }
    if (!keeper) {
        spawnOwnerless(std::move(start));
        return;
    }
    spawnEndedWith(keeper, std::move(start), false);
}

} // namespace detail

} // namespace platform
