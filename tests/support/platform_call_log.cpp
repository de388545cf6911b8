#include "support/platform_call_log.h"

#include <fcntl.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

#include "platform/files.h"
#include "platform/posix/syscalls.h"

namespace fs = std::filesystem;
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

template <auto Member, Call Kind, typename Result, typename... Args>
struct Hook<Member, Kind, Result (*)(Args...)> {
    static Result Run(Args... args) {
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

std::vector<std::size_t>& ReadSizes() {
    static std::vector<std::size_t> sizes;
    return sizes;
}

decltype(Table::read) gReadBefore = nullptr;

ssize_t RecordRead(int fd, void* buffer, size_t count) {
    ReadSizes().push_back(count);
    return gReadBefore(fd, buffer, count);
}

decltype(Table::write) gWriteBefore = nullptr;
std::size_t gWriteLimit = 0;

ssize_t ShortWrite(int fd, const void* buffer, size_t count) {
    return gWriteBefore(fd, buffer, count < gWriteLimit ? count : gWriteLimit);
}

}  // namespace

ReadSizeLog::ReadSizeLog() {
    ReadSizes().clear();
    gReadBefore = platform::sys::Current().read;
    platform::sys::Current().read = RecordRead;
}

ReadSizeLog::~ReadSizeLog() {
    platform::sys::Current().read = gReadBefore;
}

const std::vector<std::size_t>& ReadSizeLog::Sizes() const {
    return ReadSizes();
}

void ReadSizeLog::Clear() {
    ReadSizes().clear();
}

ShortWrites::ShortWrites(std::size_t limit) {
    gWriteLimit = limit;
    gWriteBefore = platform::sys::Current().write;
    platform::sys::Current().write = ShortWrite;
}

ShortWrites::~ShortWrites() {
    platform::sys::Current().write = gWriteBefore;
}

std::vector<int> DescriptorsOpenIn(const fs::path& folder) {
    std::vector<int> found;
    std::error_code error;
    const fs::path real = fs::weakly_canonical(folder, error);
    const std::string prefix = real.string() + "/";
    for (fs::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
         it.increment(error)) {
        std::error_code linkError;
        const std::string target = fs::read_symlink(it->path(), linkError).string();
        if (!linkError && (target.rfind(prefix, 0) == 0 || target == real.string())) {
            found.push_back(std::atoi(it->path().filename().c_str()));
        }
    }
    return found;
}

std::size_t CloseDescriptorsOpenIn(const fs::path& folder) {
    const std::vector<int> open = DescriptorsOpenIn(folder);
    for (const int descriptor : open) {
        platform::CloseFile(descriptor);
    }
    return open.size();
}

namespace {

std::vector<std::string>& WriteLog() {
    static std::vector<std::string> log;
    return log;
}

Table& SavedBeforeWrites() {
    static Table saved;
    return saved;
}

int OpenRecordingWrites(const char* path, int flags, mode_t mode) {
    if ((flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0) {
        WriteLog().push_back("open for writing");
    }
    return SavedBeforeWrites().open(path, flags, mode);
}

template <auto Member, typename Function>
struct WriteHook;

template <auto Member, typename Result, typename... Args>
struct WriteHook<Member, Result (*)(Args...)> {
    static Result Run(Args... args) {
        WriteLog().push_back(platform::CallName(KindOf()));
        return (SavedBeforeWrites().*Member)(args...);
    }
    static Call KindOf();
};

template <auto Member>
void InstallWriteHook(Table& table) {
    using Function = std::remove_reference_t<decltype(table.*Member)>;
    table.*Member = &WriteHook<Member, Function>::Run;
}

}  // namespace

#define QUORVEL_WRITE_KIND(member, kind)                                \
    template <>                                                         \
    Call WriteHook<&Table::member, decltype(Table::member)>::KindOf() { \
        return Call::kind;                                              \
    }
QUORVEL_WRITE_KIND(write, Write)
QUORVEL_WRITE_KIND(ftruncate, Truncate)
QUORVEL_WRITE_KIND(unlink, Unlink)
QUORVEL_WRITE_KIND(mkdir, MakeFolder)
QUORVEL_WRITE_KIND(rmdir, RemoveFolder)
QUORVEL_WRITE_KIND(renameNoReplace, Rename)
QUORVEL_WRITE_KIND(rename, Replace)
QUORVEL_WRITE_KIND(fchmod, ChangeMode)
QUORVEL_WRITE_KIND(symlink, MakeLink)
#undef QUORVEL_WRITE_KIND

WritingCallLog::WritingCallLog() {
    Table& table = platform::sys::Current();
    SavedBeforeWrites() = table;
    WriteLog().clear();
    table.open = &OpenRecordingWrites;
    InstallWriteHook<&Table::write>(table);
    InstallWriteHook<&Table::ftruncate>(table);
    InstallWriteHook<&Table::unlink>(table);
    InstallWriteHook<&Table::mkdir>(table);
    InstallWriteHook<&Table::rmdir>(table);
    InstallWriteHook<&Table::renameNoReplace>(table);
    InstallWriteHook<&Table::rename>(table);
    InstallWriteHook<&Table::fchmod>(table);
    InstallWriteHook<&Table::symlink>(table);
}

WritingCallLog::~WritingCallLog() {
    platform::sys::Current() = SavedBeforeWrites();
}

const std::vector<std::string>& WritingCallLog::Writes() const {
    return WriteLog();
}
