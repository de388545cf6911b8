// Fault injection for tests: every operating-system call made through the platform
// layer passes one checkpoint, so a test can make the Nth call, or every call of one
// kind, fail with a chosen error number.
#pragma once

#include <cstdint>

namespace platform {

// One entry per operating-system call of the platform layer.
enum class Call {
    Open,
    Close,
    Read,
    Write,
    Seek,
    FileStat,
    LinkStat,
    Truncate,
    Sync,
    Lock,
    Unlink,
    MakeFolder,
    RemoveFolder,
    Rename,
    OpenFolder,
    ReadFolder,
    CloseFolder,
    CurrentFolder,
    Environment,
    ChangeMode,
    Access,
    ReadLink,
    MakeLink,
    Random,
    Spawn,
    WaitChild,
    Signal,
    Poll,
    Count
};

const char* CallName(Call call);

namespace fault {

// Makes call number `nth` (1-based, counted from the last Reset) fail with `error`.
void FailNthCall(std::int64_t nth, int error);
// Makes every call of `kind` fail with `error`; with `nth` > 0 only the nth call of that kind.
void FailCalls(Call kind, int error, std::int64_t nth = 0);
// Clears every planned fault and restarts the call counter.
void Reset();
// Calls made since the last Reset.
std::int64_t CallCount();
// Whether a planned fault has been delivered since the last Reset.
bool Delivered();

// Used by the platform layer: the error to report for this call, or 0 to go ahead.
int Checkpoint(Call call);

}  // namespace fault
}  // namespace platform
