// Entries by path: attributes, delete, rename without replacing, copy, folders, with the
// Win32 calls the programs were written against.
#include <cerrno>

#include "platform/files.h"
#include "platform/win32/held_folders.h"
#include "platform/win32/held_retry.h"
#include "platform/win32/syscalls.h"
#include "platform/win32/win32_detail.h"

namespace platform {
namespace {

using detail::Fail;
using detail::FailLastError;

struct Entry {
    std::wstring path;
    DWORD attributes = 0;

    bool IsLink() const { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
    bool IsFolder() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    bool IsReadOnlyFile() const {
        return !IsFolder() && !IsLink() && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    }
};

// The entry itself, a link not followed; false with the error stored when it cannot be
// looked at.
bool Examine(const std::u16string& path, Entry& entry) {
    if (!detail::WidePath(path, entry.path)) {
        return false;
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!win::GetFileAttributesEx(entry.path.c_str(), &data)) {
        return FailLastError();
    }
    entry.attributes = data.dwFileAttributes;
    return true;
}

// Whether the entry exists; false without a stored error when it does not.
bool Exists(const std::wstring& path, Entry& entry, bool& failed) {
    entry.path = path;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    failed = false;
    if (win::GetFileAttributesEx(path.c_str(), &data)) {
        entry.attributes = data.dwFileAttributes;
        return true;
    }
    const DWORD error = ::GetLastError();
    failed = error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    if (failed) {
        FailLastError();
    }
    return false;
}

// Opens a folder as itself, with `access`, letting everyone else go on.
HANDLE OpenFolder(const std::wstring& path, DWORD access) {
    return win::CreateFile(path.c_str(), access,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
}

}  // namespace

std::optional<EntryInfo> GetEntryInfo(const std::u16string& path) {
    Entry entry;
    if (!Examine(path, entry)) {
        return std::nullopt;
    }
    if (entry.IsLink()) {
        return EntryInfo{false, false, true};
    }
    return EntryInfo{entry.IsFolder(), entry.IsReadOnlyFile(), false};
}

bool DeleteFile(const std::u16string& path) {
    Entry entry;
    if (!Examine(path, entry)) {
        return false;
    }
    if (entry.IsFolder() && !entry.IsLink()) {
        return Fail(EISDIR);
    }
    if (entry.IsReadOnlyFile()) {
        return Fail(EACCES);
    }
    // A link to a folder is removed as a folder entry, the folder it names untouched.
    if (entry.IsLink() && entry.IsFolder()) {
        return win::RemoveDirectory(entry.path.c_str()) || FailLastError();
    }
    const wchar_t* file = entry.path.c_str();
    return win::RetryWhileHeld(file, [file] { return win::DeleteFile(file) != FALSE; }) ||
           FailLastError();
}

bool CanChangeEntry(const std::u16string& path) {
    std::wstring wide;
    if (!detail::WidePath(path, wide)) {
        return false;
    }
    // Deleting and renaming need DELETE access, which another opener's share mode refuses
    // unless it lets others delete.
    HANDLE entry = INVALID_HANDLE_VALUE;
    win::RetryWhileHeld(wide.c_str(), [&] {
        entry = OpenFolder(wide, DELETE);
        return entry != INVALID_HANDLE_VALUE;
    });
    if (entry == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_SHARING_VIOLATION ? FailLastError() : true;
    }
    win::CloseHandle(entry);
    return true;
}

bool MoveFile(const std::u16string& from, const std::u16string& to) {
    std::wstring source;
    std::wstring target;
    if (!detail::WidePath(from, source) || !detail::WidePath(to, target)) {
        return false;
    }
    return win::RetryWhileHeld(
               source.c_str(),
               [&] { return win::MoveFileEx(source.c_str(), target.c_str(), false); }) ||
           FailLastError();
}

bool ReplaceFile(const std::u16string& from, const std::u16string& to) {
    Entry source;
    if (!Examine(from, source)) {
        return false;
    }
    if (source.IsFolder()) {
        return Fail(EISDIR);
    }
    std::wstring targetPath;
    if (!detail::WidePath(to, targetPath)) {
        return false;
    }
    Entry target;
    bool failed = false;
    if (Exists(targetPath, target, failed)) {
        if (target.IsFolder()) {
            return Fail(EISDIR);
        }
        if (target.IsReadOnlyFile()) {
            return Fail(EACCES);
        }
    } else if (failed) {
        return false;
    }
    return win::RetryWhileHeld(
               source.path.c_str(),
               [&] { return win::MoveFileEx(source.path.c_str(), targetPath.c_str(), true); }) ||
           FailLastError();
}

bool CopyFile(const std::u16string& from, const std::u16string& to, bool failIfExists) {
    Entry source;
    std::wstring target;
    if (!Examine(from, source) || !detail::WidePath(to, target)) {
        return false;
    }
    if (source.IsFolder() && !source.IsLink()) {
        return Fail(EINVAL);
    }
    // A link is copied as a link; the copy carries the read-only attribute along.
    const DWORD flags = COPY_FILE_COPY_SYMLINK | (failIfExists ? COPY_FILE_FAIL_IF_EXISTS : 0);
    return win::CopyFileEx(source.path.c_str(), target.c_str(), flags) || FailLastError();
}

bool CopyFileMode(const std::u16string& from, const std::u16string& to) {
    Entry source;
    Entry target;
    if (!Examine(from, source) || !Examine(to, target)) {
        return false;
    }
    if (source.IsFolder() || source.IsLink()) {
        return Fail(EINVAL);
    }
    // The read-only attribute is the only permission a Windows file carries.
    const DWORD kept = target.attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    const DWORD attributes = kept | (source.attributes & FILE_ATTRIBUTE_READONLY);
    return win::SetFileAttributes(target.path.c_str(),
                                  attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes) ||
           FailLastError();
}

bool CanReadAndWrite(const std::u16string& path) {
    Entry entry;
    if (!Examine(path, entry)) {
        return false;
    }
    return !entry.IsReadOnlyFile() || Fail(EACCES);
}

std::optional<FreeSpace> GetFreeSpace(const std::u16string& path) {
    std::wstring wide;
    if (!detail::WidePath(path, wide)) {
        return std::nullopt;
    }
    DWORD sectorsPerCluster = 0;
    DWORD bytesPerSector = 0;
    DWORD freeClusters = 0;
    if (!win::GetDiskFreeSpace(wide.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters)) {
        FailLastError();
        return std::nullopt;
    }
    const std::uint64_t cluster = static_cast<std::uint64_t>(sectorsPerCluster) * bytesPerSector;
    return FreeSpace{freeClusters * cluster, cluster};
}

bool CanName(const std::u16string& path) {
    std::wstring wide;
    return detail::WidePath(path, wide);
}

bool CanWriteInFolder(const std::u16string& path) {
    Entry entry;
    if (!Examine(path, entry)) {
        return false;
    }
    if (entry.IsLink()) {
        return Fail(ELOOP);
    }
    if (!entry.IsFolder()) {
        return Fail(ENOTDIR);
    }
    // Asking for the rights to add and remove entries tests them, and changes nothing.
    const HANDLE folder =
        OpenFolder(entry.path, FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD);
    if (folder == INVALID_HANDLE_VALUE) {
        // Another program that holds the folder refuses to share it, which keeps nobody
        // from adding entries to it: only its rights could, and they are untold then.
        return ::GetLastError() == ERROR_SHARING_VIOLATION || FailLastError();
    }
    win::CloseHandle(folder);
    return true;
}

bool CreateFolder(const std::u16string& path) {
    std::wstring wide;
    return detail::WidePath(path, wide) && (win::CreateDirectory(wide.c_str()) || FailLastError());
}

bool SyncFolder(const std::u16string& path) {
    std::wstring wide;
    if (!detail::WidePath(path, wide)) {
        return false;
    }
    if (const HANDLE held = detail::HeldFolder(wide)) {
        return win::FlushFileBuffers(held) || FailLastError();
    }
    const HANDLE folder = OpenFolder(wide, GENERIC_WRITE);
    if (folder == INVALID_HANDLE_VALUE) {
        return FailLastError();
    }
    const bool synced = win::FlushFileBuffers(folder) || FailLastError();
    win::CloseHandle(folder);
    return synced;
}

bool RemoveFolder(const std::u16string& path) {
    Entry entry;
    if (!Examine(path, entry)) {
        return false;
    }
    if (!entry.IsFolder() || entry.IsLink()) {
        return Fail(ENOTDIR);
    }
    return win::RemoveDirectory(entry.path.c_str()) || FailLastError();
}

}  // namespace platform
