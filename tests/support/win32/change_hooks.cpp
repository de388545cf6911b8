// The Windows side of the change log: the table's entries that change or flush what is on
// the disk; a handle is known by the path it was opened with.
#include <filesystem>
#include <string>
#include <system_error>

#include "support/change_log.h"
#include "support/system_calls.h"
#include "support/win32/handle_names.h"

namespace fs = std::filesystem;
using platform::Call;
using platform::sys::Table;

namespace {

// The table as the log found it, and the one with the naming entries that the
// recording entries pass their calls on to.
Table& Original() {
    static Table original;
    return original;
}
Table& Saved() {
    static Table saved;
    return saved;
}

void Record(Call kind, std::string path, std::string target = {}, bool created = false) {
    change_log_detail::Entries().push_back({kind, std::move(path), std::move(target), created});
}

bool Exists(const std::string& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

HANDLE RecordingOpen(const wchar_t* path, DWORD access, DWORD share, DWORD disposition,
                     DWORD flags) {
    const std::string name = handle_names::Of(path);
    const bool existed = Exists(name);
    const HANDLE handle = Saved().createFile(path, access, share, disposition, flags);
    if (handle != INVALID_HANDLE_VALUE && !existed) {
        Record(Call::Open, name, {}, true);
    }
    return handle;
}
BOOL RecordingWriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* done) {
    Record(Call::Write, handle_names::Of(file));
    return Saved().writeFile(file, buffer, count, done);
}
BOOL RecordingSetEndOfFile(HANDLE file) {
    Record(Call::Truncate, handle_names::Of(file));
    return Saved().setEndOfFile(file);
}
BOOL RecordingFlushFileBuffers(HANDLE file) {
    const BOOL flushed = Saved().flushFileBuffers(file);
    if (flushed) {
        Record(Call::Sync, handle_names::Of(file));
    }
    return flushed;
}
BOOL RecordingDeleteFile(const wchar_t* path) {
    Record(Call::Unlink, handle_names::Of(path));
    return Saved().deleteFile(path);
}
BOOL RecordingCreateDirectory(const wchar_t* path) {
    Record(Call::MakeFolder, handle_names::Of(path));
    return Saved().createDirectory(path);
}
BOOL RecordingRemoveDirectory(const wchar_t* path) {
    Record(Call::RemoveFolder, handle_names::Of(path));
    return Saved().removeDirectory(path);
}
BOOL RecordingMoveFile(const wchar_t* from, const wchar_t* to) {
    Record(Call::Rename, handle_names::Of(from), handle_names::Of(to));
    return Saved().moveFile(from, to);
}
BOOL RecordingMoveFileReplacing(const wchar_t* from, const wchar_t* to) {
    Record(Call::Replace, handle_names::Of(from), handle_names::Of(to));
    return Saved().moveFileReplacing(from, to);
}
// A copy makes a new entry with content of its own: both need a flush.
BOOL RecordingCopyFileEx(const wchar_t* from, const wchar_t* to, DWORD flags) {
    const std::string target = handle_names::Of(to);
    if (!Exists(target)) {
        Record(Call::Open, target, {}, true);
    }
    Record(Call::Write, target);
    return Saved().copyFileEx(from, to, flags);
}

}  // namespace

namespace change_log_detail {

void InstallHooks() {
    Table& table = platform::sys::Current();
    Original() = table;
    Saved() = table;
    handle_names::Install(Saved(), Original());
    table = Saved();
    table.createFile = RecordingOpen;
    table.writeFile = RecordingWriteFile;
    table.setEndOfFile = RecordingSetEndOfFile;
    table.flushFileBuffers = RecordingFlushFileBuffers;
    table.deleteFile = RecordingDeleteFile;
    table.createDirectory = RecordingCreateDirectory;
    table.removeDirectory = RecordingRemoveDirectory;
    table.moveFile = RecordingMoveFile;
    table.moveFileReplacing = RecordingMoveFileReplacing;
    table.copyFileEx = RecordingCopyFileEx;
}

void RemoveHooks() {
    platform::sys::Current() = Original();
}

}  // namespace change_log_detail
