/*
 * Keeps a map from each handle opened through the table to the path it was opened with, so hooks
 * that see only a handle can name its file. The open records a name after a successful call; the
 * close forgets it before passing on. Both forward to the saved table through its stored address.
 */
#include "support/win32/handle_names.h"

#include <filesystem>
#include <map>

#include "support/change_log.h"

namespace handle_names {

namespace {

std::map<HANDLE, std::string>& Names() {
    static std::map<HANDLE, std::string> names;
    return names;
}

const platform::sys::Table* gSaved = nullptr;

HANDLE OpenNaming(const wchar_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    const HANDLE handle = gSaved->createFile(path, access, share, disposition, flags);
    if (handle != INVALID_HANDLE_VALUE) {
        Names()[handle] = Of(path);
    }
    return handle;
}

BOOL CloseNaming(HANDLE handle) {
    Names().erase(handle);
    return gSaved->closeHandle(handle);
}

}  // namespace

void Install(platform::sys::Table& table, const platform::sys::Table& saved) {
    gSaved = &saved;
    Names().clear();
    table.createFile = OpenNaming;
    table.closeHandle = CloseNaming;
}

std::string Of(HANDLE handle) {
    const auto found = Names().find(handle);
    // A handle that was opened before Install or has already been closed has no entry.
    return found == Names().end() ? std::string() : found->second;
}

std::string Of(const wchar_t* path) {
    return ChangeLog::LoggedPath(std::filesystem::path(path));
}

}  // namespace handle_names
