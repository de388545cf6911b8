// Fault injection, for tests only: every operating-system call of the platform layer
// passes the call hook, and the plan made here decides there whether it fails, so a test
// can make the Nth call, or every call of one kind, fail with a chosen error number.
// Only the tests link this; the build refuses it in the programs.
#pragma once

#include <cstdint>

#include "platform/calls.h"

namespace platform::fault {

// Makes call number `nth` (1-based, counted from the last Reset) fail with `error`.
void FailNthCall(std::int64_t nth, int error);
// Makes every call of `kind` fail with `error`; with `nth` > 0 only `count` calls of that
// kind from the nth on.
void FailCalls(Call kind, int error, std::int64_t nth = 0, std::int64_t count = 1);
// The calls of the kind FailCalls named, made since.
std::int64_t CallsOfFailingKind();
// Ends the process at once, as a kill would, in place of call number `nth` (1-based,
// counted from the last Reset): nothing after it runs, no destructor, no flush.
void EndProcessAtCall(std::int64_t nth);
// The exit status of a process that EndProcessAtCall ended.
inline constexpr int kEndedExitStatus = 86;
// Holds the thread that makes the nth call of `kind` (counted from now) before the call,
// until Resume: a test can look at a program while its run stands still at a known point.
void PauseAtCall(Call kind, std::int64_t nth);
// Waits until a thread is held, at most `seconds`; whether one is.
bool WaitUntilPaused(double seconds);
// Lets a held thread go on (and any later one that reaches the point).
void Resume();
// Clears every planned fault and restarts the call counter.
void Reset();
// Calls made since the last Reset.
std::int64_t CallCount();
// Whether a planned fault has been delivered since the last Reset.
bool Delivered();

}  // namespace platform::fault
