/*
 * Implements the weight feed as an ordered list of subscribers, where the last entry is the one
 * weighing. It also picks which of the three scales a caller should use. Subscribing marks every
 * earlier subscriber away; turn reports that flag once and clears it. take and request do nothing
 * for anyone but the last subscriber. The shared set comes from the main engine's app context when
 * there is one, else from one process-wide instance.
 */
#include "ball/scales.h"

#include "BaseConfigs/host_config.h"
#include "platform/app_context.h"
#include "platform/guarded_zone.h"

#include <algorithm>
#include <utility>

namespace {

// Finds `who` among the subscribers.
template<typename List>
auto find(List &subscribers, const void *who)
{
    return std::find_if(subscribers.begin(), subscribers.end(), [who](const auto &s) { return s.who == who; });
}

} // namespace

void WeightFeed::subscribe(const void *who)
{
    if (subscribed(who))
        return;
    // Example: with A subscribed, B subscribing sets A away. After B leaves, A's next turn is
    // back, then yours.
    for (Subscriber &other : m_subscribers)
        other.away = true;
    m_subscribers.append({who, false});
}

void WeightFeed::unsubscribe(const void *who)
{
    const auto it = find(m_subscribers, who);
    if (it != m_subscribers.end())
        m_subscribers.erase(it);
}

bool WeightFeed::subscribed(const void *who) const
{
    return find(m_subscribers, who) != m_subscribers.end();
}

bool WeightFeed::weighing(const void *who) const
{
    return !m_subscribers.isEmpty() && m_subscribers.constLast().who == who;
}

WeightFeed::Turn WeightFeed::turn(const void *who)
{
    if (!weighing(who))
        return Turn::other;
    // std::exchange clears away while reading it, so back is given only once per return.
    return std::exchange(m_subscribers.last().away, false) ? Turn::back : Turn::yours;
}

void WeightFeed::acknowledge(const void *who)
{
    const auto it = find(m_subscribers, who);
    // A consumer that does not weigh keeps its away flag, so it still hears back when the scale
    // returns to it.
    if (it != m_subscribers.end() && weighing(who))
        it->away = false;
}

QString WeightFeed::take(const void *who, Scale &scale)
{
    if (!weighing(who))
        return {};
    QString &mailbox = scale.mailbox();
    return std::exchange(mailbox, QString());
}

void WeightFeed::request(const void *who, Scale &scale)
{
    if (!weighing(who))
        return;
    // Ownerless and at once for a stream scale; the Bizerba scale's answer comes through the host.
    platform::spawnEffect([&] { return scale.requestWeight(); });
}

Scale &Scales::emUso()
{
    if (BizerbaBall::connected)
        return bizerba;
    return daLinha();
}

Scale &Scales::daLinha()
{
    if (ballBlue)
        return bluetooth;
    return serial;
}

namespace {

// The app context's part: its parts are made by default and are one object each.
struct ScalesPart
{
    std::shared_ptr<Scales> scales = std::make_shared<Scales>();
};

} // namespace

std::shared_ptr<Scales> Scales::shared()
{
    if (platform::AppContext *context = platform::AppContext::mainEngine())
        return context->part<ScalesPart>().scales;
    static const std::shared_ptr<Scales> semEngine = std::make_shared<Scales>();
    return semEngine;
}
