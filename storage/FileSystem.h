// The file operations of a run. A run is written once against this interface: on the
// disk (Disk.h) it changes the project; for a check (DiskView.h) it works on a view of
// the project that writes nothing, so that the check is the run itself.
//
// Every operation has the meaning of the platform layer's operation of the same name
// (platform/files.h): the same results, the same failures, the same error numbers in
// LastError(). Paths are native; names are never followed through a symbolic link.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/files.h"
#include "storage/PathQueries.h"

namespace storage {

using NameList = std::vector<std::u16string>;

// How the listing of a folder ended.
enum class Listing { Whole, Missing, Broken };

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // The error number (an errno value) of the last operation, 0 when it succeeded: a fault
    // that a run finds itself after a call that worked (a short read) is never blamed on
    // an older failure. Closing a file leaves it as it is, so that a file closed on the way
    // out of a failed step keeps the step's cause.
    virtual int LastError() const = 0;
    virtual void SetLastError(int error) = 0;

    // Entries.
    virtual std::optional<platform::EntryInfo> GetEntryInfo(const std::u16string& path) = 0;
    // Every name in the folder but "." and "..", in the order the file system gives them.
    virtual Listing List(const std::u16string& folder, NameList& folders, NameList& files) = 0;
    virtual bool DeleteFile(const std::u16string& path) = 0;
    virtual bool MoveFile(const std::u16string& from, const std::u16string& to) = 0;
    virtual bool ReplaceFile(const std::u16string& from, const std::u16string& to) = 0;
    virtual bool CopyFileMode(const std::u16string& from, const std::u16string& to) = 0;
    virtual bool CreateFolder(const std::u16string& path) = 0;
    virtual bool RemoveFolder(const std::u16string& path) = 0;
    virtual bool SyncFolder(const std::u16string& path) = 0;
    virtual bool CanReadAndWrite(const std::u16string& path) = 0;
    // CanReadAndWrite of each named entry of `folder`: the index of the first that fails
    // it, or names.size(). The disk looks at the folder once for all of them.
    virtual std::size_t FirstNotReadAndWrite(const std::u16string& folder, const NameList& names);
    // The write probe of a folder: whether a file and a folder can be made and removed in it.
    virtual bool CanWriteToFolder(const std::u16string& folder) = 0;
    // The room left on the file system that holds `path` (platform::GetFreeSpace).
    virtual std::optional<platform::FreeSpace> FreeRoom(const std::u16string& path) = 0;

    // Open files, by the handles this file system gives.
    virtual platform::Handle OpenFile(const std::u16string& path,
                                      const platform::OpenMode& mode) = 0;
    virtual bool CloseFile(platform::Handle handle) = 0;
    virtual bool ReadFile(platform::Handle handle, void* buffer, std::uint32_t count,
                          std::uint32_t& done) = 0;
    virtual bool WriteFile(platform::Handle handle, const void* buffer, std::uint32_t count,
                           std::uint32_t& done) = 0;
    virtual std::uint32_t SetFilePointer(platform::Handle handle, std::int32_t distance,
                                         platform::SeekOrigin origin) = 0;
    virtual std::uint32_t GetFileSize(platform::Handle handle) = 0;
    virtual bool SetEndOfFile(platform::Handle handle) = 0;
    virtual bool FlushFile(platform::Handle handle) = 0;
    virtual bool StartFlushFile(platform::Handle handle) = 0;
    // Flushes each file as FlushFile does; the disk makes the flushes at once. Returns the
    // index of the first handle whose flush failed, or handles.size().
    virtual std::size_t FlushFiles(std::span<const platform::Handle> handles);
    // Copies up to `count` bytes from `source`'s position to `destination`'s, in blocks of
    // `blockSize`, each position moving on by what it passed: `done` bytes, counted from
    // the blocks that reached the destination whole. It ends at the first block that comes
    // short of the source; false when a read or a write failed.
    virtual bool CopyData(platform::Handle destination, platform::Handle source,
                          std::uint64_t count, std::uint64_t blockSize, std::uint64_t& done) = 0;

    // Built on the operations above, the same on every file system.

    // The kind of entry at `path` (a symbolic link is a file); PathUnknown when it cannot
    // be examined.
    PathKind Kind(const std::u16string& path);
    // Appends the names of the folder `pattern` names (a folder, the separator, a mask of
    // '*' and '?') that match its mask, each list in code-unit order, so that every walk
    // of a run goes the same way on every file system. A missing folder, or one that is
    // a symbolic link, lists as empty. False when the folder could not be examined or its
    // listing broke off; the lists then stay as they were.
    bool ListFolder(NameList& folders, NameList& files, const std::u16string& pattern);
    // Removes a folder with everything in it; a symbolic link in it is removed as an entry
    // of its own. Raises error 256 ("UtilFile", 644) for a path too near the root.
    bool DeleteFolderTree(const std::u16string& path);
};

// The disk of this process, for everything that is not a run under a check.
FileSystem& TheDisk();

// Makes the calls of `tidy`, which clean up behind a failed step, and gives the step's
// error back to LastError(), so that the failure tells its own cause.
template <typename Tidy>
void TidyAfterFailure(FileSystem& files, Tidy tidy) {
    const int error = files.LastError();
    tidy();
    files.SetLastError(error);
}

}  // namespace storage
