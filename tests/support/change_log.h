// Records what a run changes on the disk and what it flushes, through the platform layer's
// table, so that a test can tell whether every change made before a given call was flushed
// before it: a file's content by a flush of that file, an entry created, deleted or
// renamed by a flush of its folder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/calls.h"

// The paths, each after a blank, for a failure message.
std::string DescribePaths(const std::vector<std::string>& paths);

class ChangeLog {
  public:
    struct Entry {
        platform::Call kind;
        std::string path;      // the file, the entry, or the flushed file or folder
        std::string target;    // a rename's new name
        bool created = false;  // an open that made a new file
    };

    ChangeLog();
    // Puts the table back as it was.
    ~ChangeLog();
    ChangeLog(const ChangeLog&) = delete;
    ChangeLog& operator=(const ChangeLog&) = delete;

    const std::vector<Entry>& Entries() const;
    // The first entry at or after `from` of this kind whose path (or new name) ends with
    // `suffix`; nothing when there is none.
    std::optional<std::size_t> Find(platform::Call kind, const std::string& suffix,
                                    std::size_t from = 0) const;
    // What was changed before entry `index` (or before the end) and not flushed before it:
    // files whose content changed, and folders whose entries changed.
    std::vector<std::string> UnflushedBefore(std::size_t index) const;
    std::vector<std::string> Unflushed() const { return UnflushedBefore(Entries().size()); }

    // A path as the log names it (made absolute, links resolved, '/' between names), so
    // that a test can compare against it.
    static std::string LoggedPath(const std::filesystem::path& path);
};

// What the system's side of the log (support/posix, support/win32) provides.
namespace change_log_detail {
std::vector<ChangeLog::Entry>& Entries();
// Puts the recording entries into the table, and the table back as it was.
void InstallHooks();
void RemoveHooks();
}  // namespace change_log_detail
