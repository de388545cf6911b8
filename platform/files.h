// File and folder services with the meaning the programs were written against:
// access, share mode, disposition and flags of an open; the read-only attribute;
// renames that never replace; copies; folder search. Paths are UTF-16; a path that
// cannot be converted fails the call with EILSEQ. Symbolic links are never followed
// at the last component: a link is an entry of its own.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

using Handle = int;
inline constexpr Handle kInvalidHandle = -1;

inline constexpr std::uint32_t kGenericRead = 0x80000000u;
inline constexpr std::uint32_t kGenericWrite = 0x40000000u;
inline constexpr std::uint32_t kReadData = 1;  // with kBackupSemantics: hold a folder open

inline constexpr std::uint32_t kShareNone = 0;  // exclusive: flock(LOCK_EX)
inline constexpr std::uint32_t kShareRead = 1;  // others may read: flock(LOCK_SH)

inline constexpr std::uint32_t kCreateNew = 1;
inline constexpr std::uint32_t kOpenExisting = 3;

inline constexpr std::uint32_t kAttributeReadOnly = 0x01;
inline constexpr std::uint32_t kAttributeFolder = 0x10;
inline constexpr std::uint32_t kAttributeNormal = 0x80;
inline constexpr std::uint32_t kBackupSemantics = 0x02000000u;
inline constexpr std::uint32_t kInvalidAttributes = 0xFFFFFFFFu;

inline constexpr std::uint32_t kInvalidPosition = 0xFFFFFFFFu;
// Files are 32-bit: positions and sizes of 2 GiB or more are refused.
inline constexpr std::int64_t kMaxFilePosition = 0x7FFFFFFF;

// The errno value of the last failed call of this layer.
int LastError();

Handle OpenFile(const std::u16string& path, std::uint32_t access, std::uint32_t share,
                std::uint32_t disposition, std::uint32_t flags);
bool CloseFile(Handle handle);
bool ReadFile(Handle handle, void* buffer, std::uint32_t count, std::uint32_t& done);
bool WriteFile(Handle handle, const void* buffer, std::uint32_t count, std::uint32_t& done);
// origin 0: from the start, 1: from the current position, 2: from the end.
// Returns the new position, or kInvalidPosition with the position unchanged.
std::uint32_t SetFilePointer(Handle handle, std::int32_t distance, std::uint32_t origin);
std::uint32_t GetFileSize(Handle handle);
// The file ends at the current position, cut or extended with zero bytes.
bool SetEndOfFile(Handle handle);
bool FlushFile(Handle handle);
// Times as 100-nanosecond intervals since 1601-01-01 UTC.
bool GetFileTimes(Handle handle, std::uint64_t* creation, std::uint64_t* lastAccess,
                  std::uint64_t* lastWrite);

std::uint32_t GetFileAttributes(const std::u16string& path);
bool DeleteFile(const std::u16string& path);
bool MoveFile(const std::u16string& from, const std::u16string& to);
bool CopyFile(const std::u16string& from, const std::u16string& to, bool failIfExists);
// The read-and-write access test: false for a read-only file.
bool CanReadAndWrite(const std::u16string& path);
bool CreateFolder(const std::u16string& path);
bool RemoveFolder(const std::u16string& path);

struct FolderEntry {
    std::u16string name;
    bool isFolder = false;
};

// Lists one folder in the file system's order. The pattern is a folder, the
// separator and a mask of '*' and '?' wildcards, matched without regard to ASCII case.
class FolderSearch {
  public:
    FolderSearch() = default;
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
    void* folder_ = nullptr;
    std::string native_;
    std::u16string mask_;
    bool failed_ = false;
};

}  // namespace platform
