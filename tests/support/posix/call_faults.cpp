// The POSIX side of the call faults: an open file is known by its descriptor's path.
#include "support/call_faults.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "support/system_calls.h"

namespace fs = std::filesystem;
using namespace call_faults_detail;
using platform::Call;
using platform::sys::Table;

namespace {

// Holds the table as it was before the current fault object changed it. The hooks are captureless
// lambdas, so they reach this table and Current() only through these statics.
Table& Saved() {
    static Table saved;
    return saved;
}

// The kernel's link for the descriptor names the file it is open on; a link that cannot be read
// gives an empty path.
std::string PathOf(int fd) {
    std::error_code error;
    const fs::path path = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    return error ? std::string() : path.string();
}

// Makes a hooked entry fail the way the system call would: it returns -1 with errno set to EIO.
int Refuse() {
    errno = EIO;
    return -1;
}

}  // namespace

FailingCallOnFile::FailingCallOnFile(Call kind, std::string suffix, int nth) {
    Current() = {std::move(suffix), nth, 0};
    Saved() = platform::sys::Current();
    Table& table = platform::sys::Current();
    if (kind == Call::FileStat) {
        table.fstat = [](int fd, struct stat* info) {
            return Hit(PathOf(fd)) ? Refuse() : Saved().fstat(fd, info);
        };
    } else if (kind == Call::Write) {
        table.write = [](int fd, const void* buffer, size_t count) -> ssize_t {
            return Hit(PathOf(fd)) ? Refuse() : Saved().write(fd, buffer, count);
        };
    } else {
        table.ftruncate = [](int fd, off_t length) {
            return Hit(PathOf(fd)) ? Refuse() : Saved().ftruncate(fd, length);
        };
    }
}

FailingCallOnFile::~FailingCallOnFile() {
    platform::sys::Current() = Saved();
}

UnexaminableEntry::UnexaminableEntry(std::string suffix) {
    Current() = {std::move(suffix), 0, 0};
    Saved() = platform::sys::Current();
    platform::sys::Current().lstat = [](const char* path, struct stat* info) {
        return EndsWithSuffix(path) ? Refuse() : Saved().lstat(path, info);
    };
}

UnexaminableEntry::~UnexaminableEntry() {
    platform::sys::Current() = Saved();
}

SizeThatPromisesMore::SizeThatPromisesMore(int extra) {
    Current() = {{}, 0, extra};
    Saved() = platform::sys::Current();
    platform::sys::Current().fstat = [](int fd, struct stat* info) {
        const int result = Saved().fstat(fd, info);
        // The reported size grows by extra: a 100-byte file seen with extra 5 reports 105 bytes.
        info->st_size += Current().extra;
        return result;
    };
}

SizeThatPromisesMore::~SizeThatPromisesMore() {
    platform::sys::Current() = Saved();
}
