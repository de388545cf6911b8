// The file interface: every read and write of file contents goes through it.
// XeFile32 is a 32-bit file: the low 32 bits of a seek distance count, and positions
// or sizes the platform refuses come back as 0xFFFFFFFF.
//
// Failure: results only (false, 0 bytes read, 0xFFFFFFFF as a position or size), except
// that Open raises error 256 for a path that cannot be made absolute and the opening
// constructor raises it when the file cannot be opened.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files.h"

namespace storage {

// The values that callers pass to Open, as the original platform defined them. XeFile32
// translates them to the platform's open modes in one place; other values fail the open.
inline constexpr std::uint32_t kGenericRead = 0x80000000u;
inline constexpr std::uint32_t kGenericWrite = 0x40000000u;
inline constexpr std::uint32_t kReadData = 1;   // with kBackupSemantics: hold a folder open
inline constexpr std::uint32_t kShareNone = 0;  // exclusive
inline constexpr std::uint32_t kShareRead = 1;  // others may read
inline constexpr std::uint32_t kCreateNew = 1;
inline constexpr std::uint32_t kOpenExisting = 3;
inline constexpr std::uint32_t kAttributeNormal = 0x80;
inline constexpr std::uint32_t kBackupSemantics = 0x02000000u;  // the path may name a folder

// Origins of Seek.
inline constexpr std::uint32_t kSeekFromStart = 0;
inline constexpr std::uint32_t kSeekFromCurrent = 1;
inline constexpr std::uint32_t kSeekFromEnd = 2;

class XeFileBase {
  public:
    virtual ~XeFileBase() = default;
    virtual bool Open(const std::u16string& path, std::uint32_t access, std::uint32_t share,
                      std::uint32_t disposition, std::uint32_t flags) = 0;
    virtual void Close() = 0;
    virtual bool Flush() = 0;
    virtual const std::u16string& GetPath() const = 0;
    virtual std::uint64_t GetPosition() = 0;
    virtual std::uint64_t Seek(std::int64_t offset, std::uint32_t origin) = 0;
    virtual std::uint64_t GetSize() = 0;
    virtual bool SetLength(std::uint64_t length) = 0;
    virtual std::uint64_t Read(void* buffer, std::uint64_t count) = 0;
    virtual bool Write(const void* buffer, std::uint64_t count) = 0;
    virtual bool IsValid() const = 0;
    virtual bool IsOpen() const = 0;
    virtual std::uint32_t GetAccess() const = 0;
    virtual bool GetFileTimes(std::uint64_t* creation, std::uint64_t* lastAccess,
                              std::uint64_t* lastWrite) = 0;
};

class XeFile32 : public XeFileBase {
  public:
    static constexpr std::uint64_t kFailed = 0xFFFFFFFFu;

    XeFile32() = default;
    // Opens path for reading, others may read; raises error 256 ("File32", 108) on failure.
    explicit XeFile32(const std::u16string& path);
    XeFile32(const XeFile32&) = delete;
    XeFile32& operator=(const XeFile32&) = delete;
    ~XeFile32() override;

    bool Open(const std::u16string& path, std::uint32_t access, std::uint32_t share,
              std::uint32_t disposition, std::uint32_t flags) override;
    // Opens in one of the platform's modes (platform::kReadShared, kUpdateExclusive ...).
    bool Open(const std::u16string& path, const platform::OpenMode& mode);
    void Close() override;
    bool Flush() override;
    // Starts writing the changed contents to the disk without waiting for them; a later
    // Flush then finds its work done or under way.
    bool StartFlush();
    const std::u16string& GetPath() const override { return path_; }
    std::uint64_t GetPosition() override;
    std::uint64_t Seek(std::int64_t offset, std::uint32_t origin) override;
    std::uint64_t GetSize() override;
    bool SetLength(std::uint64_t length) override;
    std::uint64_t Read(void* buffer, std::uint64_t count) override;
    bool Write(const void* buffer, std::uint64_t count) override;
    bool IsValid() const override { return true; }
    bool IsOpen() const override { return handle_ != platform::kInvalidHandle; }
    std::uint32_t GetAccess() const override { return access_; }
    bool GetFileTimes(std::uint64_t* creation, std::uint64_t* lastAccess,
                      std::uint64_t* lastWrite) override;
    virtual const std::u16string& GetFileName() const { return name_; }

  private:
    bool OpenFullPath(std::u16string fullPath, const platform::OpenMode& mode);

    platform::Handle handle_ = platform::kInvalidHandle;
    std::u16string path_;
    std::u16string name_;
    std::uint32_t access_ = 0;
};

// Moves to `position` from the start; false unless the file got there.
bool SeekTo(XeFileBase& file, std::uint64_t position);
// Reads `count` bytes; false when fewer came.
bool ReadExactly(XeFileBase& file, void* buffer, std::uint64_t count);

inline constexpr std::uint64_t kCopyFileDataBlock = 1000;

// Copies up to count bytes in blocks of `blockSize` (1000 unless asked otherwise) from
// source to destination, each from its current position; returns the number of bytes
// read from source. The copy ends at the first block that comes short.
std::uint64_t CopyFileData(XeFileBase& destination, XeFileBase& source, std::uint64_t count,
                           std::uint64_t blockSize = kCopyFileDataBlock);

}  // namespace storage
