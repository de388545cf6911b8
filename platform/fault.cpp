/*
 * Keeps one fault plan for the whole process, which every platform call passes through Checkpoint:
 * a running call count with an optional call number that fails, and an optional kind whose calls
 * fail, either all of them or one chosen by count. FailNthCall and FailCalls arm the plan, Reset
 * clears it, and CallCount and Delivered let a test check what happened.
 */
#include "platform/fault.h"

#include <array>

namespace platform {

const char* CallName(Call call) {
    static constexpr std::array<const char*, static_cast<int>(Call::Count)> kNames = {
        "open",      "close",   "read",      "write",       "lseek",   "fstat",  "lstat",
        "ftruncate", "fsync",   "flock",     "unlink",      "mkdir",   "rmdir",  "renameat2",
        "opendir",   "readdir", "closedir",  "getcwd",      "getenv",  "fchmod", "access",
        "readlink",  "symlink", "getrandom", "posix_spawn", "waitpid", "kill",   "poll"};
    const auto index = static_cast<std::size_t>(call);
    return index < kNames.size() ? kNames[index] : "?";
}

namespace fault {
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
};

Plan& ThePlan() {
    static Plan plan;
    return plan;
}

}  // namespace

void FailNthCall(std::int64_t nth, int error) {
    Plan& plan = ThePlan();
    // The target counts from the calls already made: with 5 calls counted and nth 2, the seventh
    // call fails.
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

void Reset() {
    ThePlan() = Plan{};
}

std::int64_t CallCount() {
    return ThePlan().calls;
}

bool Delivered() {
    return ThePlan().delivered;
}

int Checkpoint(Call call) {
    Plan& plan = ThePlan();
    ++plan.calls;
    // A failAt of 0 means this plan is not armed. It is checked first, so a call that both plans
    // hit reports failAtError and does not advance kindCalls.
    if (plan.failAt != 0 && plan.calls == plan.failAt) {
        plan.delivered = true;
        return plan.failAtError;
    }
    if (plan.kindArmed && call == plan.kind) {
        ++plan.kindCalls;
        // A kindNth of 0 fails every call of the kind; otherwise only the nth one since FailCalls
        // fails.
        if (plan.kindNth == 0 || plan.kindCalls == plan.kindNth) {
            plan.delivered = true;
            return plan.kindError;
        }
    }
    return 0;
}

}  // namespace fault
}  // namespace platform
