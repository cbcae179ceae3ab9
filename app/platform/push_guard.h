#pragma once
// The guard against double taps that every guarded change of screen runs first: a push less than
// 600 ms after the last accepted one is refused. Widget-free, so the openers of a comanda that
// have no screen of their own (the scan routing, the NFC listener) claim it before they change
// anything, exactly as the screens do.

#include <QtGlobal>
#include <optional>
#include <utility>

namespace platform {

// The guard's answer, taken before anything is changed for a push. Openers that set shared state
// for the screen they push (the open comanda, the keypad's target) claim first and, refused,
// change nothing; accepted, they set their state and push with the claim. Used once.
//
// The guard is dated by the push: an accepted claim counts from the moment it was taken until it
// is spent, and spending it notes the time of the push itself. An opener that asks for the
// employee between its claim and its push may hold the claim for seconds; a guard still dated by
// the claim would then let a tap through at once under the screen just pushed.
class PushClaim
{
public:
    PushClaim(PushClaim &&other) noexcept : m_accepted(std::exchange(other.m_accepted, false)) {}
    PushClaim &operator=(PushClaim &&) = delete;
    PushClaim(const PushClaim &) = delete;

    explicit operator bool() const { return m_accepted; }
    // Spends the claim: true once, for the push it was taken for, which counts from now as the
    // last accepted push.
    bool take();

    // A claim that pushes nothing.
    static PushClaim refused() { return PushClaim(false); }

private:
    friend class PushGuard;
    explicit PushClaim(bool accepted) : m_accepted(accepted) {}
    bool m_accepted;
};

class PushGuard
{
public:
    static constexpr qint64 debounceMillis = 600;

    // Runs the guard now on the application's monotonic clock. An accepted claim counts as the
    // last accepted push (until its push dates it anew); a refused one leaves that time alone, so
    // a stream of taps 500 ms apart is refused after the first until one comes 600 ms after the
    // accepted one.
    static PushClaim claim();
    // True when a push now would be refused; accepted, notes now as the last push.
    static bool blocked();
    // Notes now as the last accepted push without asking (a push that skips the guard).
    static void note();
    // Forgets the last accepted push, for tests that install a fresh clock.
    static void reset();

private:
    // Monotonic milliseconds of the last accepted push: a wall clock corrected backwards must not
    // refuse every push until it catches up again.
    static inline std::optional<qint64> s_lastPushMillis;
};

} // namespace platform
