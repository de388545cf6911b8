/*
 * Keeps the one installed message source behind a mutex and looks up numbered texts through it.
 * FindMessageText returns nothing when there is no source or the source lacks the text.
 * LoadMessageText turns that into MissingTextError, and FormatMessageTextV uses the loaded text as
 * the format for FormatStringV.
 */
#include "basics/MessageText.h"

#include <mutex>
#include <utility>

#include "basics/Failure.h"

namespace basics {

namespace {

// The programs have one thread; the lock only keeps a test's install from tearing a read.
std::mutex sourceLock;
std::shared_ptr<const MessageSource> installedSource;

// Copying the pointer under the lock keeps the source alive for the caller's lookup even if an
// install replaces it in the meantime.
std::shared_ptr<const MessageSource> CurrentSource() {
    const std::lock_guard<std::mutex> hold(sourceLock);
    return installedSource;
}

}  // namespace

void InstallMessageSource(std::shared_ptr<const MessageSource> source) {
    const std::lock_guard<std::mutex> hold(sourceLock);
    installedSource = std::move(source);
}

std::optional<std::u16string> FindMessageText(unsigned number) {
    const std::shared_ptr<const MessageSource> source = CurrentSource();
    // Having no source installed behaves like a source that lacks every text.
    if (source == nullptr) {
        return std::nullopt;
    }
    return source->FindMessage(number);
}

std::u16string LoadMessageText(unsigned number) {
    std::optional<std::u16string> text = FindMessageText(number);
    if (!text) {
        throw MissingTextError{};
    }
    return std::move(*text);
}

std::u16string FormatMessageTextV(unsigned number, std::span<const FormatArg> args) {
    return FormatStringV(LoadMessageText(number), args);
}

}  // namespace basics
