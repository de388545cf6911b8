#include "platform/win32/held_folders.h"

#include <map>
#include <mutex>

namespace platform::detail {
namespace {

std::mutex gLock;
std::map<std::wstring, HANDLE> gHeld;

}  // namespace

void RememberHeldFolder(const std::wstring& path, HANDLE handle) {
    const std::lock_guard<std::mutex> lock(gLock);
    gHeld[path] = handle;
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
    const auto found = gHeld.find(path);
    return found == gHeld.end() ? nullptr : found->second;
}

}  // namespace platform::detail
