// A temporary folder that removes itself, and small helpers to write and read the
// bytes of fixture files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

class TempFolder {
  public:
    // A new folder in the system's temporary folder.
    TempFolder();
    // A new folder in `base`, for callers that want it on a file system of their choice,
    // with a name that begins with `prefix`.
    explicit TempFolder(const std::filesystem::path& base,
                        std::string_view prefix = "quorvel-test-");
    // Removes the whole tree, read-only entries included; links are removed, not followed.
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The folder, or `relative` inside it, as the system's UTF-16 path.
    std::u16string U16(std::string_view relative = {}) const;

  private:
    std::filesystem::path path_;
};

// Where tests that make many small projects make them: a memory file system where there
// is one (/dev/shm), else the system's temporary folder.
std::filesystem::path ScratchBase();

// The system's UTF-16 text of a path.
std::u16string ToU16(const std::filesystem::path& path);

// Creates or replaces the file with exactly these bytes (parent folders are made).
void WriteBytes(const std::filesystem::path& file, std::string_view bytes);
// The whole content of a file; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& file);
// Marks a file or folder read-only (no write bit) or writable again.
void SetReadOnly(const std::filesystem::path& path, bool readOnly);
