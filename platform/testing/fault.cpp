#include "platform/testing/fault.h"

#include <unistd.h>

namespace platform::fault {
namespace {

struct Plan {
    std::int64_t calls = 0;
    std::int64_t failAt = 0;
    int failAtError = 0;
    bool kindArmed = false;
    Call kind = Call::Count;
    int kindError = 0;
    std::int64_t kindNth = 0;
    std::int64_t kindCalls = 0;
    bool delivered = false;
    std::int64_t endAt = 0;
};

Plan& ThePlan() {
    static Plan plan;
    return plan;
}

// The error to report for this call, or 0 to go ahead.
int Checkpoint(Call call) {
    Plan& plan = ThePlan();
    ++plan.calls;
    if (plan.endAt != 0 && plan.calls == plan.endAt) {
        ::_exit(kEndedExitStatus);
    }
    if (plan.failAt != 0 && plan.calls == plan.failAt) {
        plan.delivered = true;
        return plan.failAtError;
    }
    if (plan.kindArmed && call == plan.kind) {
        ++plan.kindCalls;
        if (plan.kindNth == 0 || plan.kindCalls == plan.kindNth) {
            plan.delivered = true;
            return plan.kindError;
        }
    }
    return 0;
}

// A test program that links the plan counts its calls from its start.
[[maybe_unused]] const bool kInstalled = (sys::SetCallHook(Checkpoint), true);

}  // namespace

void FailNthCall(std::int64_t nth, int error) {
    Plan& plan = ThePlan();
    plan.failAt = plan.calls + nth;
    plan.failAtError = error;
}

void FailCalls(Call kind, int error, std::int64_t nth) {
    Plan& plan = ThePlan();
    plan.kindArmed = true;
    plan.kind = kind;
    plan.kindError = error;
    plan.kindNth = nth;
    plan.kindCalls = 0;
}

void EndProcessAtCall(std::int64_t nth) {
    Plan& plan = ThePlan();
    plan.endAt = plan.calls + nth;
}

void Reset() {
    ThePlan() = Plan{};
}

std::int64_t CallCount() {
    return ThePlan().calls;
}

bool Delivered() {
    return ThePlan().delivered;
}

}  // namespace platform::fault
