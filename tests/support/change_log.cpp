#include "support/change_log.h"

#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;
using platform::Call;
using platform::sys::Table;

namespace {

std::vector<ChangeLog::Entry>& Log() {
    static std::vector<ChangeLog::Entry> log;
    return log;
}

Table& Saved() {
    static Table saved;
    return saved;
}

// Paths as the kernel names them, so that a path given and a descriptor's path compare.
std::string Canonical(const char* path) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(path, error);
    return error ? std::string(path) : canonical.string();
}

std::string PathOf(int fd) {
    std::error_code error;
    const fs::path path = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    return error ? std::string() : path.string();
}

bool Exists(const std::string& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

std::string FolderOf(const std::string& path) {
    return fs::path(path).parent_path().string();
}

int Open(const char* path, int flags, mode_t mode) {
    const std::string canonical = Canonical(path);
    const bool existed = Exists(canonical);
    const int fd = Saved().open(path, flags, mode);
    if (fd >= 0 && !existed) {
        Log().push_back({Call::Open, canonical, {}, true});
    }
    return fd;
}
ssize_t Write(int fd, const void* buffer, size_t count) {
    Log().push_back({Call::Write, PathOf(fd), {}, false});
    return Saved().write(fd, buffer, count);
}
int Ftruncate(int fd, off_t length) {
    Log().push_back({Call::Truncate, PathOf(fd), {}, false});
    return Saved().ftruncate(fd, length);
}
int Fsync(int fd) {
    const int result = Saved().fsync(fd);
    if (result == 0) {
        Log().push_back({Call::Sync, PathOf(fd), {}, false});
    }
    return result;
}
int Unlink(const char* path) {
    Log().push_back({Call::Unlink, Canonical(path), {}, false});
    return Saved().unlink(path);
}
int Mkdir(const char* path, mode_t mode) {
    Log().push_back({Call::MakeFolder, Canonical(path), {}, false});
    return Saved().mkdir(path, mode);
}
int Rmdir(const char* path) {
    Log().push_back({Call::RemoveFolder, Canonical(path), {}, false});
    return Saved().rmdir(path);
}
int RenameNoReplace(const char* from, const char* to) {
    Log().push_back({Call::Rename, Canonical(from), Canonical(to), false});
    return Saved().renameNoReplace(from, to);
}
int Rename(const char* from, const char* to) {
    Log().push_back({Call::Replace, Canonical(from), Canonical(to), false});
    return Saved().rename(from, to);
}
int Symlink(const char* target, const char* path) {
    Log().push_back({Call::MakeLink, Canonical(path), {}, false});
    return Saved().symlink(target, path);
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::string DescribePaths(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& path : paths) {
        text += " " + path;
    }
    return text;
}

ChangeLog::ChangeLog() {
    Table& table = platform::sys::Current();
    Saved() = table;
    Log().clear();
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

ChangeLog::~ChangeLog() {
    platform::sys::Current() = Saved();
}

const std::vector<ChangeLog::Entry>& ChangeLog::Entries() const {
    return Log();
}

std::optional<std::size_t> ChangeLog::Find(Call kind, const std::string& suffix,
                                           std::size_t from) const {
    for (std::size_t i = from; i < Log().size(); ++i) {
        const Entry& entry = Log()[i];
        if (entry.kind == kind &&
            (EndsWith(entry.path, suffix) || EndsWith(entry.target, suffix))) {
            return i;
        }
    }
    return std::nullopt;
}

std::vector<std::string> ChangeLog::UnflushedBefore(std::size_t index) const {
    std::set<std::string> pending;
    for (std::size_t i = 0; i < index && i < Log().size(); ++i) {
        const Entry& entry = Log()[i];
        // The write probe's entries come and go at once and leave nothing to keep.
        if (entry.path.find(".~~check~~access~~") != std::string::npos) {
            continue;
        }
        switch (entry.kind) {
            case Call::Write:
            case Call::Truncate:
                pending.insert(entry.path);
                break;
            case Call::Unlink:  // what it held no longer needs keeping; the folder does
                pending.erase(entry.path);
                pending.insert(FolderOf(entry.path));
                break;
            case Call::RemoveFolder:  // a folder that is gone needs no flush of its own
                pending.erase(entry.path);
                pending.insert(FolderOf(entry.path));
                break;
            case Call::Open:  // a new file: its folder holds a new entry
            case Call::MakeFolder:
            case Call::MakeLink:
                pending.insert(FolderOf(entry.path));
                break;
            case Call::Rename:
            case Call::Replace:
                if (pending.erase(entry.path) != 0) {
                    pending.insert(entry.target);
                }
                pending.insert(FolderOf(entry.path));
                pending.insert(FolderOf(entry.target));
                break;
            case Call::Sync:
                pending.erase(entry.path);
                break;
            default:
                break;
        }
    }
    return {pending.begin(), pending.end()};
}
