#include "storage/SmallFile.h"

#include <system_error>

#include "platform/files.h"

namespace storage {

namespace {

// The operating system's words for the last failure of the platform layer.
std::string LastErrorText() {
    return std::generic_category().message(platform::LastError());
}

// Closes the file however the read ends.
class ClosingHandle {
  public:
    explicit ClosingHandle(platform::Handle handle) : handle_(handle) {}
    ClosingHandle(const ClosingHandle&) = delete;
    ClosingHandle& operator=(const ClosingHandle&) = delete;
    ~ClosingHandle() { platform::CloseFile(handle_); }

  private:
    platform::Handle handle_;
};

}  // namespace

std::optional<std::string> ReadSmallFile(const std::u16string& path, std::uint32_t maxSize,
                                         std::string* problem) {
    auto fail = [&](std::string why) {
        if (problem != nullptr) {
            *problem = std::move(why);
        }
        return std::nullopt;
    };
    const platform::Handle handle = platform::OpenFile(path, platform::kReadShared);
    if (handle == platform::kInvalidHandle) {
        return fail("cannot be opened (" + LastErrorText() + ")");
    }
    const ClosingHandle closer(handle);
    const std::uint32_t size = platform::GetFileSize(handle);
    if (size == platform::kInvalidPosition) {
        return fail("its size cannot be read (" + LastErrorText() + ")");
    }
    if (size > maxSize) {
        return fail("is too large (" + std::to_string(size) + " bytes, at most " +
                    std::to_string(maxSize) + ")");
    }
    std::string bytes(size, '\0');
    std::uint32_t done = 0;
    if (!platform::ReadFile(handle, bytes.data(), size, done)) {
        return fail("cannot be read (" + LastErrorText() + ")");
    }
    if (done != size) {
        return fail("was cut short while it was read");
    }
    return bytes;
}

}  // namespace storage
