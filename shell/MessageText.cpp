/*
 * Keeps one process-wide message library behind a mutex; InstallMessageLibrary swaps it, and every
 * lookup first takes a shared copy.
 */
#include "shell/MessageText.h"

#include <mutex>
#include <utility>

#include "storage/XeException.h"

namespace {

// The programs have one thread; the lock only keeps a test's install from tearing a read.
std::mutex libraryLock;
std::shared_ptr<const ResourceLibrary> installedLibrary;

std::shared_ptr<const ResourceLibrary> CurrentLibrary() {
    const std::lock_guard<std::mutex> hold(libraryLock);
    return installedLibrary;
}

}  // namespace

void InstallMessageLibrary(std::shared_ptr<const ResourceLibrary> library) {
    const std::lock_guard<std::mutex> hold(libraryLock);
    installedLibrary = std::move(library);
}

std::optional<std::u16string> FindMessageText(unsigned number) {
    // The local copy keeps the library alive through FindMessage even if another install replaces
    // it meanwhile.
    const std::shared_ptr<const ResourceLibrary> library = CurrentLibrary();
    if (library == nullptr) {
        return std::nullopt;
    }
    return library->FindMessage(number);
}

// A missing library and a missing number both end in XeMissingTextError.
std::u16string LoadMessageText(unsigned number) {
    std::optional<std::u16string> text = FindMessageText(number);
    if (!text) {
        throw XeMissingTextError{};
    }
    return std::move(*text);
}
