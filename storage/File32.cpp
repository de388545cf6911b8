// XeFile32: one platform file handle behind the file interface. Positions and sizes
// are the platform's 32-bit values; anything that would need 2 GiB or more is refused,
// never wrapped.
#include "storage/File32.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "storage/ErrorSites.h"
#include "storage/PathQueries.h"

namespace storage {

using basics::RaiseInternalError;

namespace {

// The described interface's values as a platform open mode; nothing for values that
// no caller passes.
std::optional<platform::OpenMode> OpenModeOf(std::uint32_t access, std::uint32_t share,
                                             std::uint32_t disposition, std::uint32_t flags) {
    platform::OpenMode mode;
    mode.access =
        (access & kGenericWrite) != 0 ? platform::Access::ReadWrite : platform::Access::Read;
    if (share == kShareNone) {
        mode.share = platform::Share::Exclusive;
    } else if (share == kShareRead) {
        mode.share = platform::Share::Read;
    } else {
        return std::nullopt;
    }
    if (disposition == kCreateNew) {
        mode.disposition = platform::Disposition::CreateNew;
    } else if (disposition == kOpenExisting) {
        mode.disposition = platform::Disposition::OpenExisting;
    } else {
        return std::nullopt;
    }
    mode.target =
        (flags & kBackupSemantics) != 0 ? platform::Target::FileOrFolder : platform::Target::File;
    return mode;
}

// The access mask that stands for a platform open mode, as GetAccess reports it.
std::uint32_t AccessOf(const platform::OpenMode& mode) {
    return mode.access == platform::Access::ReadWrite ? kGenericRead | kGenericWrite : kGenericRead;
}

std::optional<platform::SeekOrigin> SeekOriginOf(std::uint32_t origin) {
    switch (origin) {
        case kSeekFromStart:
            return platform::SeekOrigin::Begin;
        case kSeekFromCurrent:
            return platform::SeekOrigin::Current;
        case kSeekFromEnd:
            return platform::SeekOrigin::End;
        default:
            return std::nullopt;
    }
}

// A seek distance the platform can take without losing its high bits.
bool FitsDistance(std::int64_t offset) {
    return offset >= std::numeric_limits<std::int32_t>::min() &&
           offset <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

XeFile32::XeFile32(const std::u16string& path) {
    if (!Open(path, kGenericRead, kShareRead, kOpenExisting, kAttributeNormal)) {
        RaiseInternalError(site::kOpeningConstructor);
    }
}

XeFile32::~XeFile32() {
    XeFile32::Close();
}

bool XeFile32::Open(const std::u16string& path, std::uint32_t access, std::uint32_t share,
                    std::uint32_t disposition, std::uint32_t flags) {
    const std::optional<platform::OpenMode> mode = OpenModeOf(access, share, disposition, flags);
    // May raise before anything changes.
    std::u16string fullPath = GetFullPath(path);
    Close();
    if (!mode || !OpenFullPath(std::move(fullPath), *mode)) {
        return false;
    }
    access_ = access;
    return true;
}

bool XeFile32::Open(const std::u16string& path, const platform::OpenMode& mode) {
    // May raise before anything changes.
    std::u16string fullPath = GetFullPath(path);
    Close();
    return OpenFullPath(std::move(fullPath), mode);
}

bool XeFile32::OpenFullPath(std::u16string fullPath, const platform::OpenMode& mode) {
    const platform::Handle handle = platform::OpenFile(fullPath, mode);
    if (handle == platform::kInvalidHandle) {
        return false;
    }
    handle_ = handle;
    name_ = GetPathFileName(fullPath);
    path_ = std::move(fullPath);
    access_ = AccessOf(mode);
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

bool XeFile32::StartFlush() {
    return platform::StartFlushFile(handle_);
}

bool XeFile32::Flush() {
    return platform::FlushFile(handle_);
}

std::uint64_t XeFile32::GetPosition() {
    return platform::SetFilePointer(handle_, 0, platform::SeekOrigin::Current);
}

std::uint64_t XeFile32::Seek(std::int64_t offset, std::uint32_t origin) {
    const std::optional<platform::SeekOrigin> from = SeekOriginOf(origin);
    // An offset beyond 32 bits would land somewhere else if cut; it is refused instead.
    if (!from || !FitsDistance(offset)) {
        return kFailed;
    }
    return platform::SetFilePointer(handle_, static_cast<std::int32_t>(offset), *from);
}

std::uint64_t XeFile32::GetSize() {
    return platform::GetFileSize(handle_);
}

bool XeFile32::SetLength(std::uint64_t length) {
    const auto position = static_cast<std::int64_t>(GetPosition());
    const std::int64_t keep = std::min(position, static_cast<std::int64_t>(length));
    const bool reached = SeekTo(*this, length);
    // Cutting where the seek did not get to would lose data at another place.
    const bool cut = reached && platform::SetEndOfFile(handle_);
    Seek(keep, kSeekFromStart);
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

bool SeekTo(XeFileBase& file, std::uint64_t position) {
    return file.Seek(static_cast<std::int64_t>(position), kSeekFromStart) == position;
}

bool ReadExactly(XeFileBase& file, void* buffer, std::uint64_t count) {
    return file.Read(buffer, count) == count;
}

std::uint64_t CopyFileData(XeFileBase& destination, XeFileBase& source, std::uint64_t count,
                           std::uint64_t blockSize) {
    blockSize = std::max<std::uint64_t>(blockSize, 1);
    // No more memory than the copy can use.
    std::vector<unsigned char> buffer(std::max<std::uint64_t>(std::min(count, blockSize), 1));
    std::uint64_t remaining = count;
    for (;;) {
        const std::uint64_t chunk = std::min(remaining, blockSize);
        // A source never hands over more than asked, whatever it reports.
        const std::uint64_t got = std::min(source.Read(buffer.data(), chunk), chunk);
        // A block that did not reach the destination ends the copy: the bytes
        // counted are those that were read and written.
        if (!destination.Write(buffer.data(), got)) {
            break;
        }
        remaining -= got;
        if (got != blockSize) {
            break;
        }
    }
    return count - remaining;
}

}  // namespace storage
