// The file system of the disk: each operation is the platform layer's own.
#pragma once

#include "storage/FileSystem.h"

namespace storage {

// Declares every operation DiskView overrides, plus FirstNotReadAndWrite and FlushFiles, which
// DiskView does not override; it declares no fields, so the last error and every open handle are
// kept outside the object.
class Disk final : public FileSystem {
  public:
    int LastError() const override;
    void SetLastError(int error) override;

    std::optional<platform::EntryInfo> GetEntryInfo(const std::u16string& path) override;
    Listing List(const std::u16string& folder, NameList& folders, NameList& files) override;
    bool DeleteFile(const std::u16string& path) override;
    bool MoveFile(const std::u16string& from, const std::u16string& to) override;
    bool ReplaceFile(const std::u16string& from, const std::u16string& to) override;
    bool CopyFileMode(const std::u16string& from, const std::u16string& to) override;
    bool CreateFolder(const std::u16string& path) override;
    bool RemoveFolder(const std::u16string& path) override;
    bool SyncFolder(const std::u16string& path) override;
    bool CanReadAndWrite(const std::u16string& path) override;
    std::size_t FirstNotReadAndWrite(const std::u16string& folder, const NameList& names) override;
    bool CanWriteToFolder(const std::u16string& folder) override;
    std::optional<platform::FreeSpace> FreeRoom(const std::u16string& path) override;

    platform::Handle OpenFile(const std::u16string& path, const platform::OpenMode& mode) override;
    bool CloseFile(platform::Handle handle) override;
    bool ReadFile(platform::Handle handle, void* buffer, std::uint32_t count,
                  std::uint32_t& done) override;
    bool WriteFile(platform::Handle handle, const void* buffer, std::uint32_t count,
                   std::uint32_t& done) override;
    // Answers the new position as a 32-bit value; the view answers platform::kInvalidPosition when
    // it refuses a seek, and leaves the old position as it was.
    std::uint32_t SetFilePointer(platform::Handle handle, std::int32_t distance,
                                 platform::SeekOrigin origin) override;
    std::uint32_t GetFileSize(platform::Handle handle) override;
    bool SetEndOfFile(platform::Handle handle) override;
    bool FlushFile(platform::Handle handle) override;
    bool StartFlushFile(platform::Handle handle) override;
    std::size_t FlushFiles(std::span<const platform::Handle> handles) override;
    // `done` counts the bytes passed so far and has a meaning on failure too; the view moves them
    // in blocks of `blockSize`, which it raises to at least 1.
    bool CopyData(platform::Handle destination, platform::Handle source, std::uint64_t count,
                  std::uint64_t blockSize, std::uint64_t& done) override;
};

}  // namespace storage
