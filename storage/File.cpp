// File: one handle of a file system behind the file interface. Positions and sizes are
// the platform's 32-bit values; anything that would need 2 GiB or more is refused, never
// wrapped.
#include "storage/File.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "storage/ErrorSites.h"
#include "storage/PathQueries.h"

namespace storage {

namespace {

// A seek distance the platform can take without losing its high bits.
bool FitsDistance(std::int64_t offset) {
    return offset >= std::numeric_limits<std::int32_t>::min() &&
           offset <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

File::File(FileSystem& files, const std::u16string& path) : files_(&files) {
    if (!Open(path, platform::kReadShared)) {
        basics::RaiseInternalError(site::kOpeningConstructor);
    }
}

File::~File() {
    Close();
}

bool File::Open(const std::u16string& path, const platform::OpenMode& mode) {
    // May raise before anything changes.
    std::u16string fullPath = GetFullPath(path);
    Close();
    const platform::Handle handle = files_->OpenFile(fullPath, mode);
    if (handle == platform::kInvalidHandle) {
        return false;
    }
    handle_ = handle;
    path_ = std::move(fullPath);
    return true;
}

void File::Close() {
    if (!IsOpen()) {
        return;
    }
    // The handle is released even when the file system reports an error for it.
    files_->CloseFile(handle_);
    handle_ = platform::kInvalidHandle;
    path_.clear();
}

bool File::StartFlush() {
    return files_->StartFlushFile(handle_);
}

bool File::Flush() {
    return files_->FlushFile(handle_);
}

std::uint64_t File::GetPosition() {
    return files_->SetFilePointer(handle_, 0, platform::SeekOrigin::Current);
}

std::uint64_t File::Seek(std::int64_t offset, platform::SeekOrigin origin) {
    // An offset beyond 32 bits would land somewhere else if cut; it is refused instead.
    if (!FitsDistance(offset)) {
        return kFailed;
    }
    return files_->SetFilePointer(handle_, static_cast<std::int32_t>(offset), origin);
}

std::uint64_t File::GetSize() {
    return files_->GetFileSize(handle_);
}

bool File::SetLength(std::uint64_t length) {
    const auto position = static_cast<std::int64_t>(GetPosition());
    const std::int64_t keep = std::min(position, static_cast<std::int64_t>(length));
    const bool reached = SeekTo(*this, length);
    // Cutting where the seek did not get to would lose data at another place.
    const bool cut = reached && files_->SetEndOfFile(handle_);
    TidyAfterFailure(*files_, [&] { Seek(keep, platform::SeekOrigin::Begin); });
    return reached && cut;
}

std::uint64_t File::Read(void* buffer, std::uint64_t count) {
    // The platform takes 32 bits: the low half of count, which is never more than the
    // caller's buffer holds. A count beyond 32 bits thus comes back short.
    const auto asked = static_cast<std::uint32_t>(count);
    std::uint32_t done = 0;
    if (!files_->ReadFile(handle_, buffer, asked, done)) {
        return 0;
    }
    return done;
}

bool File::Write(const void* buffer, std::uint64_t count) {
    // A count the platform cannot take whole is refused before anything is written.
    if ((count >> 32) != 0) {
        return false;
    }
    std::uint32_t done = 0;
    const auto asked = static_cast<std::uint32_t>(count);
    return files_->WriteFile(handle_, buffer, asked, done) && done == asked;
}

std::uint64_t File::CopyFrom(File& source, std::uint64_t count, std::uint64_t blockSize) {
    blockSize = std::max<std::uint64_t>(blockSize, 1);
    if (source.files_ == files_ && !source.WatchesReads()) {
        std::uint64_t done = 0;
        files_->CopyData(handle_, source.handle_, count, blockSize, done);
        return done;
    }
    // Through Read and Write, so that a file that watches its reads sees every byte.
    std::vector<unsigned char> buffer(std::max<std::uint64_t>(std::min(count, blockSize), 1));
    std::uint64_t done = 0;
    while (done < count) {
        const std::uint64_t chunk = std::min(count - done, blockSize);
        // A source never hands over more than asked, whatever it reports.
        const std::uint64_t got = std::min(source.Read(buffer.data(), chunk), chunk);
        if (got != 0 && !Write(buffer.data(), got)) {
            break;
        }
        done += got;
        if (got != chunk) {
            break;
        }
    }
    return done;
}

std::size_t FlushTogether(std::span<File* const> files) {
    if (files.empty()) {
        return 0;
    }
    std::vector<platform::Handle> handles;
    for (const File* file : files) {
        handles.push_back(file->handle_);
    }
    return files.front()->files_->FlushFiles(handles);
}

bool SeekTo(File& file, std::uint64_t position) {
    return file.Seek(static_cast<std::int64_t>(position), platform::SeekOrigin::Begin) == position;
}

bool ReadExactly(File& file, void* buffer, std::uint64_t count) {
    return file.Read(buffer, count) == count;
}

}  // namespace storage
