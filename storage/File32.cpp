// XeFile32: one platform file handle behind the file interface. Positions and sizes
// are the platform's 32-bit values; anything that would need 2 GiB or more is refused,
// never wrapped.
#include "storage/File32.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "storage/UtilFile.h"
#include "storage/XeException.h"

namespace {

constexpr std::uint64_t kCopyBlock = 1000;

// A seek distance the platform can take without losing its high bits.
bool FitsDistance(std::int64_t offset) {
    return offset >= std::numeric_limits<std::int32_t>::min() &&
           offset <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

XeFile32::XeFile32(const std::u16string& path) {
    if (!Open(path, platform::kGenericRead, platform::kShareRead, platform::kOpenExisting,
              platform::kAttributeNormal)) {
        RaiseInternalError("File32", 108);
    }
}

XeFile32::~XeFile32() {
    XeFile32::Close();
}

bool XeFile32::Open(const std::u16string& path, std::uint32_t access, std::uint32_t share,
                    std::uint32_t disposition, std::uint32_t flags) {
    // May raise before anything changes.
    std::u16string fullPath = GetFullPath(path);
    Close();
    const platform::Handle handle = platform::OpenFile(fullPath, access, share, disposition, flags);
    if (handle == platform::kInvalidHandle) {
        return false;
    }
    handle_ = handle;
    name_ = GetPathFileName(fullPath);
    path_ = std::move(fullPath);
    access_ = access;
    return true;
}

void XeFile32::Close() {
    if (!IsOpen()) {
        return;
    }
    // The handle is released even when the platform reports an error for it.
    platform::CloseFile(handle_);
    handle_ = platform::kInvalidHandle;
    access_ = 0;
    path_.clear();
    name_.clear();
}

bool XeFile32::Flush() {
    return platform::FlushFile(handle_);
}

std::uint64_t XeFile32::GetPosition() {
    return platform::SetFilePointer(handle_, 0, 1);
}

std::uint64_t XeFile32::Seek(std::int64_t offset, std::uint32_t origin) {
    // An offset beyond 32 bits would land somewhere else if cut; it is refused instead.
    if (!FitsDistance(offset)) {
        return kFailed;
    }
    return platform::SetFilePointer(handle_, static_cast<std::int32_t>(offset), origin);
}

std::uint64_t XeFile32::GetSize() {
    return platform::GetFileSize(handle_);
}

bool XeFile32::SetLength(std::uint64_t length) {
    const auto position = static_cast<std::int64_t>(GetPosition());
    const std::int64_t keep = std::min(position, static_cast<std::int64_t>(length));
    const bool reached = Seek(static_cast<std::int64_t>(length), 0) == length;
    // Cutting where the seek did not get to would lose data at another place.
    const bool cut = reached && platform::SetEndOfFile(handle_);
    Seek(keep, 0);
    return reached && cut;
}

std::uint64_t XeFile32::Read(void* buffer, std::uint64_t count) {
    // The platform takes 32 bits: the low half of count, which is never more than the
    // caller's buffer holds. A count beyond 32 bits thus comes back short.
    const auto asked = static_cast<std::uint32_t>(count);
    std::uint32_t done = 0;
    if (!platform::ReadFile(handle_, buffer, asked, done)) {
        return 0;
    }
    return done;
}

bool XeFile32::Write(const void* buffer, std::uint64_t count) {
    // A count the platform cannot take whole is refused before anything is written.
    if ((count >> 32) != 0) {
        return false;
    }
    std::uint32_t done = 0;
    const auto asked = static_cast<std::uint32_t>(count);
    return platform::WriteFile(handle_, buffer, asked, done) && done == asked;
}

bool XeFile32::GetFileTimes(std::uint64_t* creation, std::uint64_t* lastAccess,
                            std::uint64_t* lastWrite) {
    return platform::GetFileTimes(handle_, creation, lastAccess, lastWrite);
}

std::uint64_t CopyFileData(XeFileBase& destination, XeFileBase& source, std::uint64_t count) {
    std::vector<unsigned char> buffer(kCopyBlock, 0);
    std::uint64_t remaining = count;
    for (;;) {
        const std::uint64_t chunk = std::min(remaining, kCopyBlock);
        // A source never hands over more than asked, whatever it reports.
        const std::uint64_t got = std::min(source.Read(buffer.data(), chunk), chunk);
        // A block that did not reach the destination ends the copy: the bytes
        // counted are those that were read and written.
        if (!destination.Write(buffer.data(), got)) {
            break;
        }
        remaining -= got;
        if (got != kCopyBlock) {
            break;
        }
    }
    return count - remaining;
}
