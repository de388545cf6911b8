/*
 * Disk implements FileSystem on the real disk by forwarding each call to the platform layer, and
 * TheDisk hands out its one shared instance. Every operation except CloseFile first clears the
 * platform's last error, so the error a caller reads after a failure comes from that call and not
 * an earlier one. List and CopyData add logic of their own: List sorts a folder's entries into
 * folders and files, and CopyData moves bytes between two handles through a buffer.
 */
#include "storage/Disk.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "storage/FolderTree.h"
#include "storage/Paths.h"

namespace storage {

FileSystem& TheDisk() {
    // A function-local static, built on the first call; C++ makes that first construction happen
    // only once even across threads.
    static Disk disk;
    return disk;
}

int Disk::LastError() const {
    return platform::LastError();
}

void Disk::SetLastError(int error) {
    platform::SetLastError(error);
}

std::optional<platform::EntryInfo> Disk::GetEntryInfo(const std::u16string& path) {
    platform::SetLastError(0);
    return platform::GetEntryInfo(path);
}

Listing Disk::List(const std::u16string& folder, NameList& folders, NameList& files) {
    platform::SetLastError(0);
    platform::FolderSearch search;
    if (!search.Start(JoinPath(folder, u"*"))) {
        // Only ENOENT counts as a missing folder; any other failure to start the search is
        // reported as Broken.
        return platform::LastError() == ENOENT ? Listing::Missing : Listing::Broken;
    }
    platform::FolderEntry entry;
    while (search.Next(entry)) {
        // The "." and ".." entries are skipped, and each name is moved into its list.
        if (entry.name != u"." && entry.name != u"..") {
            (entry.isFolder ? folders : files).push_back(std::move(entry.name));
        }
    }
    // Names found before a failed search stay in the lists even when the result is Broken.
    return search.Failed() ? Listing::Broken : Listing::Whole;
}

bool Disk::DeleteFile(const std::u16string& path) {
    platform::SetLastError(0);
    return platform::DeleteFile(path);
}

bool Disk::MoveFile(const std::u16string& from, const std::u16string& to) {
    platform::SetLastError(0);
    return platform::MoveFile(from, to);
}

bool Disk::ReplaceFile(const std::u16string& from, const std::u16string& to) {
    platform::SetLastError(0);
    return platform::ReplaceFile(from, to);
}

bool Disk::CopyFileMode(const std::u16string& from, const std::u16string& to) {
    platform::SetLastError(0);
    return platform::CopyFileMode(from, to);
}

bool Disk::CreateFolder(const std::u16string& path) {
    platform::SetLastError(0);
    return platform::CreateFolder(path);
}

bool Disk::RemoveFolder(const std::u16string& path) {
    platform::SetLastError(0);
    return platform::RemoveFolder(path);
}

bool Disk::SyncFolder(const std::u16string& path) {
    platform::SetLastError(0);
    return platform::SyncFolder(path);
}

bool Disk::CanReadAndWrite(const std::u16string& path) {
    platform::SetLastError(0);
    return platform::CanReadAndWrite(path);
}

std::size_t Disk::FirstNotReadAndWrite(const std::u16string& folder, const NameList& names) {
    platform::SetLastError(0);
    return platform::FirstNotReadAndWrite(folder, names);
}

bool Disk::CanWriteToFolder(const std::u16string& folder) {
    platform::SetLastError(0);
    return storage::CanWriteToFolder(folder);
}

std::optional<platform::FreeSpace> Disk::FreeRoom(const std::u16string& path) {
    platform::SetLastError(0);
    return platform::GetFreeSpace(path);
}

platform::Handle Disk::OpenFile(const std::u16string& path, const platform::OpenMode& mode) {
    platform::SetLastError(0);
    return platform::OpenFile(path, mode);
}

bool Disk::CloseFile(platform::Handle handle) {
    return platform::CloseFile(handle);
}

bool Disk::ReadFile(platform::Handle handle, void* buffer, std::uint32_t count,
                    std::uint32_t& done) {
    platform::SetLastError(0);
    return platform::ReadFile(handle, buffer, count, done);
}

bool Disk::WriteFile(platform::Handle handle, const void* buffer, std::uint32_t count,
                     std::uint32_t& done) {
    platform::SetLastError(0);
    return platform::WriteFile(handle, buffer, count, done);
}

std::uint32_t Disk::SetFilePointer(platform::Handle handle, std::int32_t distance,
                                   platform::SeekOrigin origin) {
    platform::SetLastError(0);
    return platform::SetFilePointer(handle, distance, origin);
}

std::uint32_t Disk::GetFileSize(platform::Handle handle) {
    platform::SetLastError(0);
    return platform::GetFileSize(handle);
}

bool Disk::SetEndOfFile(platform::Handle handle) {
    platform::SetLastError(0);
    return platform::SetEndOfFile(handle);
}

bool Disk::FlushFile(platform::Handle handle) {
    platform::SetLastError(0);
    return platform::FlushFile(handle);
}

bool Disk::StartFlushFile(platform::Handle handle) {
    platform::SetLastError(0);
    return platform::StartFlushFile(handle);
}

std::size_t Disk::FlushFiles(std::span<const platform::Handle> handles) {
    platform::SetLastError(0);
    return platform::FlushFiles(handles);
}

bool Disk::CopyData(platform::Handle destination, platform::Handle source, std::uint64_t count,
                    std::uint64_t blockSize, std::uint64_t& done) {
    platform::SetLastError(0);
    done = 0;
    // The lower bound of 1 makes each pass of the loop ask for at least one byte.
    blockSize = std::clamp<std::uint64_t>(blockSize, 1, platform::kMaxFilePosition);
    // No more memory than the copy can use.
    std::vector<unsigned char> buffer(std::max<std::uint64_t>(std::min(count, blockSize), 1));
    // For count 10000 and blockSize 4096 the chunks are 4096, 4096 and 1808.
    while (done < count) {
        const auto chunk = static_cast<std::uint32_t>(std::min(count - done, blockSize));
        std::uint32_t got = 0;
        if (!platform::ReadFile(source, buffer.data(), chunk, got)) {
            return false;
        }
        std::uint32_t put = 0;
        // A zero-byte read writes nothing.
        if (got != 0 && !platform::WriteFile(destination, buffer.data(), got, put)) {
            return false;
        }
        done += got;
        // A short read is taken as the end of the source.
        if (got != chunk) {
            break;  // the source has no more
        }
    }
    // A source that ends early still gives true; the caller learns this by comparing `done` with
    // `count`.
    return true;
}

}  // namespace storage
