#include "platform/ui/navigator.h"

#include "platform/async.h"
#include "platform/guarded_zone.h"
#include "platform/ui/plain_labels.h"
#include "platform/ui/route_overlay.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QVariantAnimation>
#include <algorithm>

namespace platform::ui {

namespace {

bool g_animationsEnabled = true;

// The usual "ease" curve: a quick start that settles gently into place.
QEasingCurve easeCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    return curve;
}

} // namespace

struct Navigator::Entry
{
    Route route;
    QPointer<QWidget> host;
    // The host as a plain key: by the time `destroyed` arrives the QPointer is already cleared.
    QObject *hostKey = nullptr;
    QPointer<QVariantAnimation> animation;
    RouteEnd end;
    Event done;
};

Navigator::Navigator(QWidget *parent)
    : QWidget(parent)
{
    // Every screen is shown under a navigator: its labels show outside text as it stands.
    showLabelsAsPlainText();
}

Navigator::~Navigator()
{
    // Nothing may call back into this object while its members and children go away.
    qDeleteAll(findChildren<QVariantAnimation *>(Qt::FindDirectChildrenOnly));
    for (const auto &entry : m_stack) {
        if (entry->host)
            entry->host->disconnect(this);
    }
    // Whoever still waits for a route hears that it was removed, on a later turn of the event loop
    // (never inside this destructor); by then the stack is empty, so nothing of this navigator
    // counts as mounted any more.
    auto stack = std::move(m_stack);
    m_stack.clear();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        (*it)->end = RouteEnd{RouteEnd::How::Removed, QVariant()};
        (*it)->done.set();
    }
}

void Navigator::completeRemoved(const std::shared_ptr<Entry> &entry)
{
    // Its waiters resume from the event loop, once the new route stands.
    entry->end = RouteEnd{RouteEnd::How::Removed, QVariant()};
    entry->done.set();
}

void Navigator::setAnimationsEnabled(bool enabled)
{
    g_animationsEnabled = enabled;
}

bool Navigator::animationsEnabled()
{
    return g_animationsEnabled;
}

QCoro::Task<RouteEnd> Navigator::pushForEnd(Route route)
{
    return awaitEntry(insert(std::move(route)));
}

QCoro::Task<QVariant> Navigator::push(Route route)
{
    return valueOf(pushForEnd(std::move(route)));
}

QCoro::Task<RouteEnd> Navigator::pushAndRemoveAllForEnd(Route route)
{
    auto entry = insert(std::move(route));
    std::vector<std::shared_ptr<Entry>> removed(m_stack.begin(), m_stack.end() - 1);
    m_stack.erase(m_stack.begin(), m_stack.end() - 1);
    for (const auto &old : removed)
        retire(old->host);
    updateVisibility();
    for (const auto &old : removed)
        completeRemoved(old);
    return awaitEntry(std::move(entry));
}

QCoro::Task<QVariant> Navigator::pushAndRemoveAll(Route route)
{
    return valueOf(pushAndRemoveAllForEnd(std::move(route)));
}

QCoro::Task<RouteEnd> Navigator::awaitEntry(std::shared_ptr<Entry> entry)
{
    co_await entry->done;
    co_return RouteEnd(entry->end);
}

QCoro::Task<QVariant> Navigator::valueOf(QCoro::Task<RouteEnd> end)
{
    const RouteEnd ended = co_await end;
    co_return QVariant(ended.value);
}

std::shared_ptr<Navigator::Entry> Navigator::insert(Route route)
{
    auto entry = std::make_shared<Entry>();
    const bool first = m_stack.empty();
    QWidget *host = route.page;
    if (route.kind == RouteKind::Page)
        host->setParent(this);
    else
        host = new RouteOverlay(this, route.page, route.kind, route.dismissible);
    entry->route = std::move(route);
    entry->host = host;
    entry->hostKey = host;
    connect(host, &QObject::destroyed, this, [this](QObject *gone) { removeEntry(static_cast<QWidget *>(gone)); });
    // Errors escaping the tasks of the route's screen end as a console line of its own, unless
    // the screen made a zone of its own.
    GuardedZone::installForRoute(host, !entry->route.name.isEmpty() ? entry->route.name
                                                                     : QString::fromLatin1(entry->route.page->metaObject()->className()));

    host->setGeometry(rect());
    host->show();
    host->raise();
    m_stack.push_back(entry);
    // The first page is simply there; every later page slides in over the one below.
    if (entry->route.kind == RouteKind::Page && !first && g_animationsEnabled)
        slideIn(*entry);
    updateVisibility();
    return entry;
}

void Navigator::pop(const QVariant &result)
{
    if (!canPop())
        return;
    auto entry = m_stack.back();
    m_stack.pop_back();
    closeEntry(entry, result);
}

void Navigator::closeRouteOf(QWidget *context, const QVariant &result)
{
    if (!canPop())
        return;
    QWidget *host = nullptr;
    for (QWidget *w = context; w; w = w->parentWidget()) {
        if (w->parentWidget() == this) {
            host = w;
            break;
        }
    }
    auto it = std::find_if(m_stack.begin(), m_stack.end(), [host](const auto &e) { return host && e->hostKey == host; });
    if (it == m_stack.end())
        return;
    auto entry = *it;
    m_stack.erase(it);
    closeEntry(entry, result);
}

void Navigator::closeEntry(const std::shared_ptr<Entry> &entry, const QVariant &result)
{
    entry->end = RouteEnd{RouteEnd::How::Popped, result};
    if (entry->host) {
        entry->host->disconnect(this);
        if (entry->route.kind == RouteKind::Page && g_animationsEnabled)
            slideOut(entry->host, entry->animation);
        else
            entry->host->deleteLater();
    }
    updateVisibility();
    entry->done.set();
}

void Navigator::removeEntry(QWidget *host)
{
    auto it = std::find_if(m_stack.begin(), m_stack.end(), [host](const auto &e) { return e->hostKey == host; });
    if (it == m_stack.end())
        return;
    auto entry = *it;
    m_stack.erase(it);
    updateVisibility();
    completeRemoved(entry);
}

void Navigator::slideIn(Entry &entry)
{
    QPointer<QWidget> host = entry.host;
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(transitionMillis);
    animation->setEasingCurve(easeCurve());
    animation->setStartValue(width());
    animation->setEndValue(0);
    connect(animation, &QVariantAnimation::valueChanged, this, [host](const QVariant &x) {
        if (host)
            host->move(x.toInt(), 0);
    });
    connect(animation, &QAbstractAnimation::finished, this, [this] {
        if (--m_runningTransitions == 0) {
            for (const auto &retired : std::exchange(m_retired, {})) {
                if (retired)
                    retired->deleteLater();
            }
            updateVisibility();
        }
    });
    entry.animation = animation;
    ++m_runningTransitions;
    host->move(width(), 0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void Navigator::slideOut(QWidget *host, QVariantAnimation *running)
{
    host->raise();
    if (running && running->state() == QAbstractAnimation::Running) {
        // Closed while still sliding in: go back from wherever it is now.
        running->setDirection(QAbstractAnimation::Backward);
        connect(running, &QAbstractAnimation::finished, host, &QObject::deleteLater);
        return;
    }
    QPointer<QWidget> guarded = host;
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(transitionMillis);
    animation->setEasingCurve(easeCurve());
    animation->setStartValue(width());
    animation->setEndValue(0);
    animation->setDirection(QAbstractAnimation::Backward);
    connect(animation, &QVariantAnimation::valueChanged, this, [guarded](const QVariant &x) {
        if (guarded)
            guarded->move(x.toInt(), 0);
    });
    connect(animation, &QAbstractAnimation::finished, host, &QObject::deleteLater);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void Navigator::retire(QWidget *host)
{
    if (!host)
        return;
    host->disconnect(this);
    if (m_runningTransitions > 0)
        m_retired.push_back(host);
    else
        host->deleteLater();
}

void Navigator::updateVisibility()
{
    // Everything from the topmost page upwards is drawn; pages under it are hidden. While a page
    // slides, the ones it uncovers or covers must stay drawn, so nothing is hidden until it ends.
    auto topPage = std::find_if(m_stack.rbegin(), m_stack.rend(),
                                [](const auto &e) { return e->route.kind == RouteKind::Page; });
    const auto firstShown = topPage == m_stack.rend() ? m_stack.begin() : (topPage + 1).base();
    for (auto it = m_stack.begin(); it != m_stack.end(); ++it) {
        if (!(*it)->host)
            continue;
        if (it >= firstShown)
            (*it)->host->show();
        else if (m_runningTransitions == 0)
            (*it)->host->hide();
        else
            (*it)->host->show();
    }
    updateFocus();
}

void Navigator::updateFocus()
{
    auto top = std::find_if(m_stack.rbegin(), m_stack.rend(),
                            [](const auto &e) { return e->route.kind != RouteKind::BottomSheet; });
    if (top == m_stack.rend() || !(*top)->route.page)
        return;
    // Unchanged, or only a sheet came or went over it: whatever is typed into keeps the focus.
    if (m_focused.lock() == *top)
        return;
    m_focused = *top;
    QWidget *target = (*top)->route.page;
    setFocusProxy(target);
    target->setFocus(Qt::OtherFocusReason);
}

void Navigator::resizeEvent(QResizeEvent *)
{
    for (const auto &entry : m_stack) {
        if (!entry->host)
            continue;
        entry->host->resize(size());
        if (!entry->animation)
            entry->host->move(0, 0);
    }
}

const Route *Navigator::topRoute() const
{
    return m_stack.empty() ? nullptr : &m_stack.back()->route;
}

QStringList Navigator::routeNames() const
{
    QStringList names;
    for (const auto &entry : m_stack)
        names << entry->route.name;
    return names;
}

Navigator::Entry *Navigator::entryForHost(QWidget *host) const
{
    for (const auto &entry : m_stack) {
        if (entry->hostKey == host)
            return entry.get();
    }
    return nullptr;
}

namespace {

// Walks up from `context` to the first navigator; the widget just below it is a route's host.
std::pair<Navigator *, QWidget *> enclosingHost(QWidget *context)
{
    for (QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *navigator = qobject_cast<Navigator *>(w->parentWidget()))
            return {navigator, w};
    }
    return {nullptr, nullptr};
}

} // namespace

Navigator *Navigator::of(QWidget *context)
{
    auto [navigator, host] = enclosingHost(context);
    return navigator && navigator->entryForHost(host) ? navigator : nullptr;
}

const Route *Navigator::routeOf(QWidget *context)
{
    auto [navigator, host] = enclosingHost(context);
    if (!navigator)
        return nullptr;
    Entry *entry = navigator->entryForHost(host);
    return entry ? &entry->route : nullptr;
}

Navigator *Navigator::rootOf(QWidget *context)
{
    Navigator *root = nullptr;
    for (QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *navigator = qobject_cast<Navigator *>(w))
            root = navigator;
    }
    return root;
}

} // namespace platform::ui
