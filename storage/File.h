// The file interface: every read and write of file contents goes through it, on the file
// system the file was opened on (the disk unless a run is given another). A File is a
// 32-bit file: the low 32 bits of a seek distance count, and positions or sizes the
// platform refuses come back as 0xFFFFFFFF.
//
// Failure: results only (false, 0 bytes read, 0xFFFFFFFF as a position or size), except
// that Open raises error 256 for a path that cannot be made absolute and the opening
// constructor raises it when the file cannot be opened.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/files.h"
#include "storage/FileSystem.h"

namespace storage {

class File {
  public:
    static constexpr std::uint64_t kFailed = 0xFFFFFFFFu;

    explicit File(FileSystem& files = TheDisk()) : files_(&files) {}
    // Opens path for reading, others may read; raises error 256 ("File32", 108) on failure.
    File(FileSystem& files, const std::u16string& path);
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    virtual ~File();

    // Opens path, made absolute first, in one of the platform's modes
    // (platform::kReadShared, kUpdateExclusive ...).
    bool Open(const std::u16string& path, const platform::OpenMode& mode);
    void Close();
    bool IsOpen() const { return handle_ != platform::kInvalidHandle; }
    // The absolute path it was opened with.
    const std::u16string& GetPath() const { return path_; }
    // The file system it is opened on.
    FileSystem& Files() const { return *files_; }

    bool Flush();
    // Starts writing the changed contents to the disk without waiting for them; a later
    // Flush then finds its work done or under way.
    bool StartFlush();
    std::uint64_t GetPosition();
    virtual std::uint64_t Seek(std::int64_t offset, platform::SeekOrigin origin);
    std::uint64_t GetSize();
    // Cuts or extends the file to `length`; the position stays where it was, or at the new
    // end when it was beyond it.
    bool SetLength(std::uint64_t length);
    virtual std::uint64_t Read(void* buffer, std::uint64_t count);
    virtual bool Write(const void* buffer, std::uint64_t count);

    // Copies up to `count` bytes from `source`'s position to this file's, both on the same
    // file system, in blocks of `blockSize`; returns how many reached this file. The copy
    // ends at the first block that comes short.
    std::uint64_t CopyFrom(File& source, std::uint64_t count, std::uint64_t blockSize);

    // Flushes the open files, all of one file system, as Flush does each, but at once
    // (FileSystem::FlushFiles). Returns the index of the first that failed, or
    // files.size().
    friend std::size_t FlushTogether(std::span<File* const> files);

  protected:
    // Whether a subclass must see every byte that is read (then a copy reads through Read).
    virtual bool WatchesReads() const { return false; }

  private:
    FileSystem* files_;
    platform::Handle handle_ = platform::kInvalidHandle;
    std::u16string path_;
};

std::size_t FlushTogether(std::span<File* const> files);

// Moves to `position` from the start; false unless the file got there.
bool SeekTo(File& file, std::uint64_t position);
// Reads `count` bytes; false when fewer came.
bool ReadExactly(File& file, void* buffer, std::uint64_t count);

}  // namespace storage
