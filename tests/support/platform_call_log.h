// Records the kind of every operating-system call that reaches the platform layer's
// table while an object of this class lives, so that a test can tell what the Nth
// call of a clean run was (and so what a fault planned for call N hits). Also finds
// files that stay open inside a folder. The same on both systems: what differs lives in
// support/posix and support/win32.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "support/system_calls.h"

class PlatformCallLog {
  public:
    PlatformCallLog();
    // Puts the table back as it was.
    ~PlatformCallLog();
    PlatformCallLog(const PlatformCallLog&) = delete;
    PlatformCallLog& operator=(const PlatformCallLog&) = delete;

    // The calls in order since construction or the last Clear.
    const std::vector<platform::Call>& Calls() const;
    void Clear();
};

// Records every call that would change a file system while an object of this class lives:
// opens of a file for writing or creating, writes, truncations, deletions, folder changes,
// renames, copies, mode or attribute changes and links. A check must make none.
class WritingCallLog {
  public:
    WritingCallLog();
    ~WritingCallLog();
    WritingCallLog(const WritingCallLog&) = delete;
    WritingCallLog& operator=(const WritingCallLog&) = delete;

    // The names of those calls in order ("open for writing", "unlink", ...).
    const std::vector<std::string>& Writes() const;
};

// Records the byte count of every read call that reaches the operating system.
class ReadSizeLog {
  public:
    ReadSizeLog();
    ~ReadSizeLog();
    ReadSizeLog(const ReadSizeLog&) = delete;
    ReadSizeLog& operator=(const ReadSizeLog&) = delete;

    const std::vector<std::size_t>& Sizes() const;
    void Clear();
};

// Makes every write call transfer at most `limit` bytes, as a pipe or a full disk may,
// so that a fault planned for a later write lands in the middle of one platform write.
class ShortWrites {
  public:
    explicit ShortWrites(std::size_t limit);
    ~ShortWrites();
    ShortWrites(const ShortWrites&) = delete;
    ShortWrites& operator=(const ShortWrites&) = delete;
};

// The files inside folder that this process holds open.
std::vector<std::string> FilesOpenIn(const std::filesystem::path& folder);
// Releases them where the system lets a test do so (POSIX: through the platform layer;
// on Windows a close always releases its handle, so none can be left); returns how many
// there were.
std::size_t CloseFilesOpenIn(const std::filesystem::path& folder);
