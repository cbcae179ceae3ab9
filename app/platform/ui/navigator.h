#pragma once
// A stack of routes shown in one area of the window. pushForEnd() completes with how the route
// ended (RouteEnd): popped, with the value it was closed with or none, or removed (taken off by
// pushAndRemoveAll, its page destroyed, or the navigator gone). Routes removed by a push or by the
// loss of their page complete from the event loop, once the route that replaced them stands, never
// from inside the call that removed them. push() gives only the value (none when removed).
//
// Pages slide in from the right edge and back out when closed; dialogs and sheets appear over the
// page below. The screen "context" used everywhere is simply a QWidget inside a route: the route
// holding it is found by walking up the widget's parents, and the widget counts as mounted while
// that route is still on its navigator's stack.
//
// Focus: a page or dialog that becomes the top route gets the keyboard focus, so that no field of
// a covered route goes on taking keys. It goes to the content's focus proxy when it names one
// (the field to type in, e.g. a code field), else to the content itself. Bottom sheets take none:
// the field being typed keeps it. The navigator forwards focus it is given to that route, so the
// window's own focus calls end up there too.

#include "platform/ui/route.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <vector>

class QVariantAnimation;

namespace platform::ui {

class Navigator : public QWidget
{
    Q_OBJECT

public:
    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    QCoro::Task<RouteEnd> pushForEnd(Route route);
    QCoro::Task<QVariant> push(Route route);
    // Pushes `route` and removes every route below it, so it becomes the only one. The removed
    // routes complete as removed, from the event loop.
    QCoro::Task<RouteEnd> pushAndRemoveAllForEnd(Route route);
    QCoro::Task<QVariant> pushAndRemoveAll(Route route);
    // Closes the top route with `result`; does nothing when only one route is left.
    void pop(const QVariant &result = QVariant());
    // Closes the route that holds `context` with `result`, wherever it stands on the stack (a
    // screen under another closes itself, not the one above it). Does nothing when the context is
    // in no route of this navigator or its route is the only one left.
    void closeRouteOf(QWidget *context, const QVariant &result = QVariant());
    bool canPop() const { return m_stack.size() > 1; }
    int depth() const { return int(m_stack.size()); }

    // The top route (nullptr when the stack is empty) and the names of all, bottom first.
    const Route *topRoute() const;
    QStringList routeNames() const;

    // The navigator whose stack holds the route that contains `context`, and that route;
    // nullptr when the widget sits in no route that is still on a stack.
    static Navigator *of(QWidget *context);
    static const Route *routeOf(QWidget *context);
    // The outermost navigator above `context` (dialogs open there, over everything).
    static Navigator *rootOf(QWidget *context);
    static bool isMounted(QWidget *context) { return routeOf(context) != nullptr; }

    // The value a route ended with, for callers that do not care how it ended.
    static QCoro::Task<QVariant> valueOf(QCoro::Task<RouteEnd> end);

    // Page transitions take 260 ms; tests switch them off so that nothing waits for real time.
    static void setAnimationsEnabled(bool enabled);
    static bool animationsEnabled();
    static constexpr int transitionMillis = 260;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Entry;
    std::shared_ptr<Entry> insert(Route route);
    static QCoro::Task<RouteEnd> awaitEntry(std::shared_ptr<Entry> entry);
    static void completeRemoved(const std::shared_ptr<Entry> &entry);
    void updateFocus();
    Entry *entryForHost(QWidget *host) const;
    void removeEntry(QWidget *host);
    void closeEntry(const std::shared_ptr<Entry> &entry, const QVariant &result);
    void slideIn(Entry &entry);
    void slideOut(QWidget *host, QVariantAnimation *running);
    void updateVisibility();
    void retire(QWidget *host);

    std::vector<std::shared_ptr<Entry>> m_stack;
    // Hosts of routes already off the stack that stay drawn until the transition above them ends.
    std::vector<QPointer<QWidget>> m_retired;
    int m_runningTransitions = 0;
    // The route that was last given the focus.
    std::weak_ptr<Entry> m_focused;

    friend class RouteOverlay;
};

} // namespace platform::ui
