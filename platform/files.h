// File and folder services with the meaning the programs were written against: opens
// with an access, a share mode and a disposition; the read-only attribute; renames that
// never replace; copies; folder search. Paths are UTF-16; a path that cannot be converted
// fails the call with EILSEQ. Symbolic links are never followed at the last component:
// a link is an entry of its own.
//
// Failure: every call reports it by its result (false, kInvalidHandle, kInvalidPosition,
// nothing); LastError() then holds why, as an errno value on every system.
#pragma once

#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// A file descriptor on POSIX systems, a HANDLE on Windows: wide enough for both.
using Handle = std::intptr_t;
inline constexpr Handle kInvalidHandle = -1;

enum class Access { Read, ReadWrite };
// Who else may open the file while the handle is held, as a lock on it: nobody
// (flock LOCK_EX) or readers (flock LOCK_SH). The open fails when the lock cannot be had.
enum class Share { Exclusive, Read };
enum class Disposition { OpenExisting, CreateNew };
// A folder is opened only when asked for, as an object that holds a lock on it.
enum class Target { File, FileOrFolder };

struct OpenMode {
    Access access = Access::Read;
    Share share = Share::Read;
    Disposition disposition = Disposition::OpenExisting;
    Target target = Target::File;
};

// The ways the programs open files.
inline constexpr OpenMode kReadShared{Access::Read, Share::Read, Disposition::OpenExisting};
inline constexpr OpenMode kReadExclusive{Access::Read, Share::Exclusive, Disposition::OpenExisting};
inline constexpr OpenMode kUpdateExclusive{Access::ReadWrite, Share::Exclusive,
                                           Disposition::OpenExisting};
inline constexpr OpenMode kCreateExclusive{Access::ReadWrite, Share::Exclusive,
                                           Disposition::CreateNew};
// A folder held open without sharing: the owner lock of a project.
inline constexpr OpenMode kHoldFolder{Access::Read, Share::Exclusive, Disposition::OpenExisting,
                                      Target::FileOrFolder};

enum class SeekOrigin { Begin, Current, End };

inline constexpr std::uint32_t kInvalidPosition = 0xFFFFFFFFu;
// Files are 32-bit: positions and sizes of 2 GiB or more are refused.
inline constexpr std::int64_t kMaxFilePosition = 0x7FFFFFFF;

// The errno value of the last failed call of this layer.
int LastError();
// Sets the last error, as a failed call would: 0 forgets it until a call fails.
void SetLastError(int error);

Handle OpenFile(const std::u16string& path, const OpenMode& mode);
bool CloseFile(Handle handle);
bool ReadFile(Handle handle, void* buffer, std::uint32_t count, std::uint32_t& done);
bool WriteFile(Handle handle, const void* buffer, std::uint32_t count, std::uint32_t& done);
// Returns the new position, or kInvalidPosition with the position unchanged.
std::uint32_t SetFilePointer(Handle handle, std::int32_t distance, SeekOrigin origin);
std::uint32_t GetFileSize(Handle handle);
// The file ends at the current position, cut or extended with zero bytes.
bool SetEndOfFile(Handle handle);
bool FlushFile(Handle handle);
// Starts writing the file's changed contents to the disk and returns without waiting;
// only FlushFile makes them survive a power loss.
bool StartFlushFile(Handle handle);
// Flushes each file as FlushFile does, all of them at once rather than one after another,
// so that the disk is waited for about once and not once per file. Returns the index of
// the first handle whose flush failed, LastError() telling why, or handles.size() when
// every flush succeeded.
std::size_t FlushFiles(std::span<const Handle> handles);

// What an entry is, without following a symbolic link at its end: a link is a writable
// file here, and says so. Read-only means a mode without any write bit.
struct EntryInfo {
    bool isFolder = false;
    bool isReadOnly = false;
    bool isLink = false;
};
// Nothing when the entry cannot be examined (ENOENT and ENOTDIR: it is not there).
std::optional<EntryInfo> GetEntryInfo(const std::u16string& path);

bool DeleteFile(const std::u16string& path);
// Whether a file that is held open keeps its folder from being removed or renamed, as on
// Windows; elsewhere the folder goes and the file stays open wherever it went.
#if defined(_WIN32)
inline constexpr bool kHeldFileKeepsItsFolder = true;
#else
inline constexpr bool kHeldFileKeepsItsFolder = false;
#endif
// The error numbers that the systems give otherwise, for code that must answer as its
// system: for a path whose folder on the way is a file, and for a write through a handle
// opened to read.
#if defined(_WIN32)
inline constexpr int kErrorPathThroughAFile = ENOENT;
inline constexpr int kErrorWriteToAReader = EACCES;
#else
inline constexpr int kErrorPathThroughAFile = ENOTDIR;
inline constexpr int kErrorWriteToAReader = EBADF;
#endif
// How often an open, a rename or a delete is tried while another program holds the entry
// for a moment (a sharing violation, or access denied to a file that is not read-only), with
// growing waits of about two seconds in all: on Windows, where virus scanners, the search
// indexer and sync clients do so. Never for the owner lock, which a second run must be
// refused at once. Elsewhere a call is tried once.
#if defined(_WIN32)
inline constexpr int kTriesWhileHeld = 10;
#else
inline constexpr int kTriesWhileHeld = 1;
#endif
// Whether names that differ only in case name the same entry.
#if defined(_WIN32)
inline constexpr bool kNamesIgnoreCase = true;
#else
inline constexpr bool kNamesIgnoreCase = false;
#endif
// The room left on the file system that holds the entry at `path`: the bytes this user
// may still write there, and the size of the blocks in which files take it.
struct FreeSpace {
    std::uint64_t bytes = 0;
    std::uint64_t blockSize = 0;
};
std::optional<FreeSpace> GetFreeSpace(const std::u16string& path);
// Whether the system takes `path` for a name as it stands; false (EILSEQ) for one it cannot
// write down: with a NUL, or on POSIX without a native form (half a UTF-16 pair).
bool CanName(const std::u16string& path);
// Whether another opener lets the entry be deleted or renamed now, asked without changing
// anything: false (EBUSY, or the system's sharing error) while another program holds it.
// A file that cannot be opened to ask counts as free, as no program of ours holds it.
bool CanChangeEntry(const std::u16string& path);
// Renames without ever replacing: fails when `to` exists.
bool MoveFile(const std::u16string& from, const std::u16string& to);
// Renames a file over the file `to` in one step, so that `to` names the old file or the
// new one at every instant, never none. Fails as a deletion of `to` would (a folder, a
// read-only file, a file another opener holds).
bool ReplaceFile(const std::u16string& from, const std::u16string& to);
bool CopyFile(const std::u16string& from, const std::u16string& to, bool failIfExists);
// Gives the file `to` the permission bits of the file `from`, as a copy of it has them.
bool CopyFileMode(const std::u16string& from, const std::u16string& to);
// The read-and-write access test: false for a read-only file. For root it looks at the
// file alone: a file on a read-only mount passes it, and a write to the file fails later
// (a probe of the file's folder finds such a mount first).
bool CanReadAndWrite(const std::u16string& path);
// The same test of each named entry of one folder, with one look at the folder rather
// than a walk of the whole path per entry. Returns the index of the first name that fails
// it, LastError() telling why, or names.size() when every one passes.
std::size_t FirstNotReadAndWrite(const std::u16string& folder,
                                 std::span<const std::u16string> names);
// The access test for making and removing entries in a folder, which changes nothing:
// false for a link, a folder without write or search permission, one on a read-only
// mount, or an immutable one.
bool CanWriteInFolder(const std::u16string& path);
bool CreateFolder(const std::u16string& path);
bool RemoveFolder(const std::u16string& path);
// Makes the folder's entries as they are now (creations, deletions, renames inside it)
// survive a power loss.
bool SyncFolder(const std::u16string& path);

struct FolderEntry {
    std::u16string name;
    bool isFolder = false;
};

// Lists one folder in the file system's order. The pattern is a folder, the
// separator and a mask of '*' and '?' wildcards, matched without regard to ASCII case.
// Whether `name` matches `mask`, whose '*' stands for any run of characters and '?' for
// any one, letters compared without regard to ASCII case: the matching of FolderSearch.
bool MatchesMask(std::u16string_view mask, std::u16string_view name);

class FolderSearch {
  public:
    FolderSearch();
    FolderSearch(const FolderSearch&) = delete;
    FolderSearch& operator=(const FolderSearch&) = delete;
    ~FolderSearch();

    bool Start(const std::u16string& pattern);
    // The next matching entry ("." and ".." included); false at the end or on failure.
    bool Next(FolderEntry& entry);
    // Whether the listing ended by a failure rather than at its end.
    bool Failed() const { return failed_; }
    void Close();

  private:
    struct Listing;  // the open listing, as the system keeps it
    std::unique_ptr<Listing> listing_;
    std::u16string mask_;
    bool failed_ = false;
};

}  // namespace platform
