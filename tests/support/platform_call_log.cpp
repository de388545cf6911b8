/*
 * Two recorders sit over the platform layer's table of system calls. PlatformCallLog swaps every
 * entry listed by QUORVEL_SYSTEM_CALLS for a hook that appends its Call kind. WritingCallLog swaps
 * open and the entries listed by QUORVEL_WRITING_CALLS for hooks that append a name. Each hook
 * forwards to a copy of the table taken at construction; the logs and copies are function-local
 * statics, and each destructor puts the whole copy back, so objects must end in the reverse order
 * of their construction.
 */
#include "support/platform_call_log.h"

#include <string>
#include <type_traits>
#include <utility>

#include "support/call_log_detail.h"

using platform::Call;
using platform::sys::Table;

namespace {

std::vector<Call>& Log() {
    static std::vector<Call> log;
    return log;
}

// The table as it was when the log was installed; each hook records and passes on.
Table& Saved() {
    static Table saved;
    return saved;
}

template <auto Member, Call Kind, typename Function>
struct Hook;

// Splitting the entry's pointer type into Result and Args gives Run exactly the entry's signature,
// so its address can be stored in the table.
template <auto Member, Call Kind, typename Result, typename... Args>
struct Hook<Member, Kind, Result (*)(Args...)> {
    static Result Run(Args... args) {
        // The kind is logged before forwarding, so a call that fails is still counted.
        Log().push_back(Kind);
        return (Saved().*Member)(args...);
    }
};

template <auto Member, Call Kind>
void Install(Table& table) {
    using Function = std::remove_reference_t<decltype(table.*Member)>;
    table.*Member = &Hook<Member, Kind, Function>::Run;
}

}  // namespace

PlatformCallLog::PlatformCallLog() {
    Table& table = platform::sys::Current();
    // The copy must be taken before the hooks go in; otherwise each hook would forward to itself.
    Saved() = table;
    Log().clear();
#define QUORVEL_INSTALL_HOOK(kind, field, type, function) Install<&Table::field, Call::kind>(table);
    QUORVEL_SYSTEM_CALLS(QUORVEL_INSTALL_HOOK)
#undef QUORVEL_INSTALL_HOOK
}

PlatformCallLog::~PlatformCallLog() {
    platform::sys::Current() = Saved();
}

const std::vector<Call>& PlatformCallLog::Calls() const {
    return Log();
}

void PlatformCallLog::Clear() {
    Log().clear();
}

namespace {

std::vector<std::string>& WriteLog() {
    static std::vector<std::string> log;
    return log;
}

}  // namespace

namespace call_log_detail {

Table& SavedBeforeWrites() {
    static Table saved;
    return saved;
}

void RecordWrite(std::string name) {
    WriteLog().push_back(std::move(name));
}

}  // namespace call_log_detail

namespace {

template <Call Kind, typename Function>
struct WriteHook;

template <Call Kind, typename Result, typename... Args>
struct WriteHook<Kind, Result (*)(Args...)> {
    static Result Run(Args... args) {
        WriteLog().push_back(platform::CallName(Kind));
        return (call_log_detail::SavedBeforeWrites().*platform::sys::Entry<Kind>::member)(args...);
    }
};

template <Call Kind>
void InstallWriteHook(Table& table) {
    constexpr auto member = platform::sys::Entry<Kind>::member;
    using Function = std::remove_reference_t<decltype(table.*member)>;
    table.*member = &WriteHook<Kind, Function>::Run;
}

}  // namespace

WritingCallLog::WritingCallLog() {
    Table& table = platform::sys::Current();
    call_log_detail::SavedBeforeWrites() = table;
    WriteLog().clear();
    call_log_detail::InstallOpenRecordingWrites(table);
#define QUORVEL_INSTALL_WRITE_HOOK(kind) InstallWriteHook<Call::kind>(table);
    QUORVEL_WRITING_CALLS(QUORVEL_INSTALL_WRITE_HOOK)
#undef QUORVEL_INSTALL_WRITE_HOOK
}

WritingCallLog::~WritingCallLog() {
    platform::sys::Current() = call_log_detail::SavedBeforeWrites();
}

const std::vector<std::string>& WritingCallLog::Writes() const {
    return WriteLog();
}
