/*
 * One shared time of the last accepted push, on the monotonic clock: blocked() records now when
 * accepting, and take() and note() re-date it at the push.
 */
#include "platform/push_guard.h"

#include "platform/clock.h"

namespace platform {

bool PushGuard::blocked()
{
    const qint64 now = Clock::instance().monotonicMillis();
    // Last push at 1000: a tap at 1500 is refused, and one at 1600 is accepted.
    if (s_lastPushMillis && now - *s_lastPushMillis < debounceMillis)
        return true;
    s_lastPushMillis = now;
    return false;
}

PushClaim PushGuard::claim()
{
    return PushClaim(!blocked());
}

bool PushClaim::take()
{
    if (!std::exchange(m_accepted, false))
        return false;
    PushGuard::note();
    return true;
}

void PushGuard::note()
{
    s_lastPushMillis = Clock::instance().monotonicMillis();
}

void PushGuard::reset()
{
    s_lastPushMillis.reset();
}

} // namespace platform
