#include "platform/win32/held_folders.h"

#include <map>
#include <mutex>

namespace platform::detail {
namespace {

std::mutex gLock;
std::map<std::wstring, HANDLE> gHeld;

// One folder has many paths: relative or full, '/' or '\\', a trailing separator or
// none, any case. The key is the full path with '\\', without a trailing separator
// (but for a root's), in upper case, as the file system compares names.
std::wstring KeyOf(const std::wstring& path) {
    std::wstring full(::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
    const DWORD length =
        ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    full.resize(length != 0 && length < full.size() ? length : 0);
    if (full.empty()) {
        full = path;
    }
    for (wchar_t& c : full) {
        c = c == L'/' ? L'\\' : c;
    }
    while (full.size() > 3 && full.back() == L'\\') {
        full.pop_back();
    }
    if (!full.empty()) {
        ::CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
    }
    return full;
}

}  // namespace

void RememberHeldFolder(const std::wstring& path, HANDLE handle) {
    const std::lock_guard<std::mutex> lock(gLock);
    gHeld[KeyOf(path)] = handle;
}

void ForgetHeldFolder(HANDLE handle) {
    const std::lock_guard<std::mutex> lock(gLock);
    for (auto entry = gHeld.begin(); entry != gHeld.end(); ++entry) {
        if (entry->second == handle) {
            gHeld.erase(entry);
            return;
        }
    }
}

HANDLE HeldFolder(const std::wstring& path) {
    const std::lock_guard<std::mutex> lock(gLock);
    const auto found = gHeld.find(KeyOf(path));
    return found == gHeld.end() ? nullptr : found->second;
}

}  // namespace platform::detail
