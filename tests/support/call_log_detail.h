// What the call logs share with their system's side (support/posix, support/win32).
#pragma once

#include <string>

#include "support/system_calls.h"

// The kinds of call that change a file system, besides opens.
#if defined(_WIN32)
#define QUORVEL_WRITING_CALLS(X)                                                     \
    X(Write)                                                                         \
    X(Truncate) X(Unlink) X(MakeFolder) X(RemoveFolder) X(Rename) X(Replace) X(Copy) \
        X(SetAttributes)
#else
#define QUORVEL_WRITING_CALLS(X)                                                           \
    X(Write)                                                                               \
    X(Truncate) X(Unlink) X(MakeFolder) X(RemoveFolder) X(Rename) X(Replace) X(ChangeMode) \
        X(MakeLink)
#endif

namespace call_log_detail {

// The table as the writing log found it.
platform::sys::Table& SavedBeforeWrites();
void RecordWrite(std::string name);
// Puts into the table an open that records the opens which write or create, then passes
// them on to the saved table.
void InstallOpenRecordingWrites(platform::sys::Table& table);

}  // namespace call_log_detail
