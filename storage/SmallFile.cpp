/*
 * Reads a whole file into a string through the given FileSystem, refusing it when it is larger
 * than maxSize or comes back shorter than its size. Every failure returns nothing and, when
 * problem is given, leaves a reason there. ClosingHandle ties the open handle to the function's
 * scope.
 */
#include "storage/SmallFile.h"

#include <system_error>

#include "platform/files.h"

namespace storage {

namespace {

// Closes the file however the read ends.
class ClosingHandle {
  public:
    ClosingHandle(FileSystem& files, platform::Handle handle) : files_(files), handle_(handle) {}
    ClosingHandle(const ClosingHandle&) = delete;
    ClosingHandle& operator=(const ClosingHandle&) = delete;
    ~ClosingHandle() { files_.CloseFile(handle_); }

  private:
    FileSystem& files_;
    platform::Handle handle_;
};

}  // namespace

std::optional<std::string> ReadSmallFile(const std::u16string& path, std::uint32_t maxSize,
                                         std::string* problem, FileSystem& files) {
    // The operating system's words for the last failure.
    auto lastErrorText = [&files] { return std::generic_category().message(files.LastError()); };
    auto fail = [&](std::string why) {
        if (problem != nullptr) {
            *problem = std::move(why);
        }
        return std::nullopt;
    };
    const platform::Handle handle = files.OpenFile(path, platform::kReadShared);
    if (handle == platform::kInvalidHandle) {
        return fail("cannot be opened (" + lastErrorText() + ")");
    }
    // Made only after the open succeeded, so an invalid handle is never closed; it closes on every
    // return below.
    const ClosingHandle closer(files, handle);
    const std::uint32_t size = files.GetFileSize(handle);
    if (size == platform::kInvalidPosition) {
        return fail("its size cannot be read (" + lastErrorText() + ")");
    }
    if (size > maxSize) {
        return fail("is too large (" + std::to_string(size) + " bytes, at most " +
                    std::to_string(maxSize) + ")");
    }
    std::string bytes(size, '\0');
    std::uint32_t done = 0;
    if (!files.ReadFile(handle, bytes.data(), size, done)) {
        return fail("cannot be read (" + lastErrorText() + ")");
    }
    // A read that reports success with fewer bytes than the size is refused as well.
    if (done != size) {
        return fail("was cut short while it was read");
    }
    return bytes;
}

}  // namespace storage
