/*
 * Keeps one process-wide fault plan, installed as the call hook before main, that counts every
 * checked call and decides whether it fails, pauses or ends the process. Checkpoint runs under the
 * plan lock on whichever thread makes the call. The setters arm their targets relative to the
 * count so far. A pause gives up the plan lock and waits on a separate Pause state;
 * WaitUntilPaused watches that state and Resume ends the wait.
 */
#include "platform/testing/fault.h"

#include <cstdlib>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform::fault {
namespace {

// A zero in failAt or endAt means disarmed. A zero in kindNth means every call of the kind fails.
struct Plan {
    std::int64_t calls = 0;
    std::int64_t failAt = 0;
    int failAtError = 0;
    bool kindArmed = false;
    Call kind = Call::Count;
    int kindError = 0;
    std::int64_t kindNth = 0;
    std::int64_t kindCount = 1;
    std::int64_t kindCalls = 0;
    bool delivered = false;
    std::int64_t endAt = 0;
    bool pauseArmed = false;
    Call pauseKind = Call::Count;
    std::int64_t pauseNth = 0;
    std::int64_t pauseCalls = 0;
};

// The plan is read by whichever thread makes a call (a window runs its work on a worker
// thread); a held thread waits on the pause, outside the plan's lock.
std::mutex& PlanLock() {
    static std::mutex lock;
    return lock;
}

struct Pause {
    std::mutex lock;
    std::condition_variable changed;
    bool holding = false;
    bool released = false;
};

Pause& ThePause() {
    static Pause pause;
    return pause;
}

void HoldHere() {
    Pause& pause = ThePause();
    std::unique_lock<std::mutex> lock(pause.lock);
    pause.holding = true;
    pause.changed.notify_all();
    pause.changed.wait(lock, [&] { return pause.released; });
    pause.holding = false;
}

Plan& ThePlan() {
    static Plan plan;
    return plan;
}

// The error to report for this call, or 0 to go ahead.
int Checkpoint(Call call) {
    std::unique_lock<std::mutex> lock(PlanLock());
    Plan& plan = ThePlan();
    ++plan.calls;
    // The pause comes before the end and fail checks, so a held call can still end the process or
    // fail after Resume. The plan lock is dropped while the thread waits so other threads' calls
    // are not blocked.
    if (plan.pauseArmed && call == plan.pauseKind && ++plan.pauseCalls == plan.pauseNth) {
        lock.unlock();
        HoldHere();
        lock.lock();
    }
    if (plan.endAt != 0 && plan.calls == plan.endAt) {
        std::_Exit(kEndedExitStatus);
    }
    if (plan.failAt != 0 && plan.calls == plan.failAt) {
        plan.delivered = true;
        return plan.failAtError;
    }
    if (plan.kindArmed && call == plan.kind) {
        ++plan.kindCalls;
        // Example: nth 3 and count 2 fail the third and fourth calls of the kind; the fifth goes
        // ahead.
        if (plan.kindNth == 0 ||
            (plan.kindCalls >= plan.kindNth && plan.kindCalls < plan.kindNth + plan.kindCount)) {
            plan.delivered = true;
            return plan.kindError;
        }
    }
    return 0;
}

// A test program that links the plan counts its calls from its start.
[[maybe_unused]] const bool kInstalled = (SetCallHook(Checkpoint), true);

}  // namespace

void FailNthCall(std::int64_t nth, int error) {
    const std::lock_guard<std::mutex> lock(PlanLock());
    Plan& plan = ThePlan();
    // Counted from the calls already made: with 10 made, nth 3 fails call 13.
    plan.failAt = plan.calls + nth;
    plan.failAtError = error;
}

void FailCalls(Call kind, int error, std::int64_t nth, std::int64_t count) {
    const std::lock_guard<std::mutex> lock(PlanLock());
    Plan& plan = ThePlan();
    plan.kindArmed = true;
    plan.kind = kind;
    plan.kindError = error;
    plan.kindNth = nth;
    plan.kindCount = count;
    plan.kindCalls = 0;
}

std::int64_t CallsOfFailingKind() {
    const std::lock_guard<std::mutex> lock(PlanLock());
    return ThePlan().kindCalls;
}

void EndProcessAtCall(std::int64_t nth) {
    const std::lock_guard<std::mutex> lock(PlanLock());
    Plan& plan = ThePlan();
    plan.endAt = plan.calls + nth;
}

void PauseAtCall(Call kind, std::int64_t nth) {
    {
        const std::lock_guard<std::mutex> lock(ThePause().lock);
        // Cleared first so a Resume left over from an earlier pause does not let this one through
        // at once.
        ThePause().released = false;
    }
    const std::lock_guard<std::mutex> lock(PlanLock());
    Plan& plan = ThePlan();
    plan.pauseArmed = true;
    plan.pauseKind = kind;
    plan.pauseNth = nth;
    plan.pauseCalls = 0;
}

bool WaitUntilPaused(double seconds) {
    Pause& pause = ThePause();
    std::unique_lock<std::mutex> lock(pause.lock);
    return pause.changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                  [&] { return pause.holding; });
}

void Resume() {
    Pause& pause = ThePause();
    const std::lock_guard<std::mutex> lock(pause.lock);
    pause.released = true;
    pause.changed.notify_all();
}

void Reset() {
    // Resume comes first, so a thread still held is let go before the plan that held it is
    // cleared.
    Resume();
    const std::lock_guard<std::mutex> lock(PlanLock());
    ThePlan() = Plan{};
}

std::int64_t CallCount() {
    const std::lock_guard<std::mutex> lock(PlanLock());
    return ThePlan().calls;
}

bool Delivered() {
    const std::lock_guard<std::mutex> lock(PlanLock());
    return ThePlan().delivered;
}

}  // namespace platform::fault
