// The POSIX side of the change log: the table's entries that change or flush what is on
// the disk, each recorded by the path the kernel gives it.
#include <filesystem>
#include <string>
#include <system_error>

#include "support/change_log.h"
#include "support/system_calls.h"

namespace fs = std::filesystem;
using platform::Call;
using platform::sys::Table;

namespace {

Table& Saved() {
    static Table saved;
    return saved;
}

// Paths as the kernel names them, so that a path given and a descriptor's path compare.
std::string Canonical(const char* path) {
    return ChangeLog::LoggedPath(path);
}

std::string PathOf(int fd) {
    std::error_code error;
    const fs::path path = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    return error ? std::string() : path.string();
}

// symlink_status does not follow a final link, so a dangling link counts as existing.
bool Exists(const std::string& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

int Open(const char* path, int flags, mode_t mode) {
    const std::string canonical = Canonical(path);
    // Existence is checked before the open, so only an open that created the entry is recorded;
    // opening an existing file logs nothing.
    const bool existed = Exists(canonical);
    const int fd = Saved().open(path, flags, mode);
    if (fd >= 0 && !existed) {
        change_log_detail::Entries().push_back({Call::Open, canonical, {}, true});
    }
    return fd;
}
ssize_t Write(int fd, const void* buffer, size_t count) {
    // Writes, truncations and the path calls below are recorded before they run, so attempts that
    // fail are logged too.
    change_log_detail::Entries().push_back({Call::Write, PathOf(fd), {}, false});
    return Saved().write(fd, buffer, count);
}
int Ftruncate(int fd, off_t length) {
    change_log_detail::Entries().push_back({Call::Truncate, PathOf(fd), {}, false});
    return Saved().ftruncate(fd, length);
}
int Fsync(int fd) {
    // A sync is recorded only after it succeeds.
    const int result = Saved().fsync(fd);
    if (result == 0) {
        change_log_detail::Entries().push_back({Call::Sync, PathOf(fd), {}, false});
    }
    return result;
}
int Unlink(const char* path) {
    change_log_detail::Entries().push_back({Call::Unlink, Canonical(path), {}, false});
    return Saved().unlink(path);
}
int Mkdir(const char* path, mode_t mode) {
    change_log_detail::Entries().push_back({Call::MakeFolder, Canonical(path), {}, false});
    return Saved().mkdir(path, mode);
}
int Rmdir(const char* path) {
    change_log_detail::Entries().push_back({Call::RemoveFolder, Canonical(path), {}, false});
    return Saved().rmdir(path);
}
// renameNoReplace is logged as Rename and the replacing rename as Replace, each with both paths.
int RenameNoReplace(const char* from, const char* to) {
    change_log_detail::Entries().push_back({Call::Rename, Canonical(from), Canonical(to), false});
    return Saved().renameNoReplace(from, to);
}
int Rename(const char* from, const char* to) {
    change_log_detail::Entries().push_back({Call::Replace, Canonical(from), Canonical(to), false});
    return Saved().rename(from, to);
}
int Symlink(const char* target, const char* path) {
    // The link's own path is recorded, not its target.
    change_log_detail::Entries().push_back({Call::MakeLink, Canonical(path), {}, false});
    return Saved().symlink(target, path);
}

}  // namespace

namespace change_log_detail {

void InstallHooks() {
    Table& table = platform::sys::Current();
    // The table is copied before the entries change, so each hook forwards to the entry that was
    // there. RemoveHooks puts the whole copy back, which also undoes any entry changed since.
    Saved() = table;
    table.open = Open;
    table.write = Write;
    table.ftruncate = Ftruncate;
    table.fsync = Fsync;
    table.unlink = Unlink;
    table.mkdir = Mkdir;
    table.rmdir = Rmdir;
    table.renameNoReplace = RenameNoReplace;
    table.rename = Rename;
    table.symlink = Symlink;
}

void RemoveHooks() {
    platform::sys::Current() = Saved();
}

}  // namespace change_log_detail
