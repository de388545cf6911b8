/*
 * Keeps the recorded changes in one static list: the system's side fills it through the hooks, and
 * ChangeLog reads it. Constructing a log clears the list and installs the hooks, and destroying it
 * removes them. UnflushedBefore replays the entries in order into a set of paths that still wait
 * for a flush.
 */
#include "support/change_log.h"

#include <filesystem>
#include <set>
#include <system_error>

using platform::Call;

namespace {

std::vector<ChangeLog::Entry>& Log() {
    return change_log_detail::Entries();
}

// generic_string puts '/' between names, the same form as LoggedPath, so the folders found here
// compare equal to the logged paths.
std::string FolderOf(const std::string& path) {
    return std::filesystem::path(path).parent_path().generic_string();
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::string DescribePaths(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& path : paths) {
        text += " " + path;
    }
    return text;
}

namespace change_log_detail {

std::vector<ChangeLog::Entry>& Entries() {
    static std::vector<ChangeLog::Entry> log;
    return log;
}

}  // namespace change_log_detail

std::string ChangeLog::LoggedPath(const std::filesystem::path& path) {
    std::error_code error;
    // weakly_canonical also accepts paths that do not exist yet; if it fails, the path is logged
    // as given.
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return (error ? path : canonical).generic_string();
}

ChangeLog::ChangeLog() {
    // Clearing before the hooks go in keeps an earlier log's entries out of this one.
    Log().clear();
    change_log_detail::InstallHooks();
}

ChangeLog::~ChangeLog() {
    change_log_detail::RemoveHooks();
}

const std::vector<ChangeLog::Entry>& ChangeLog::Entries() const {
    return Log();
}

// A rename is found by its old name or its new one, because the suffix is checked against both
// path and target.
std::optional<std::size_t> ChangeLog::Find(Call kind, const std::string& suffix,
                                           std::size_t from) const {
    for (std::size_t i = from; i < Log().size(); ++i) {
        const Entry& entry = Log()[i];
        if (entry.kind == kind &&
            (EndsWith(entry.path, suffix) || EndsWith(entry.target, suffix))) {
            return i;
        }
    }
    return std::nullopt;
}

// For example, Write "/d/f" and then Rename "/d/f" to "/d/g" leave "/d/g" and "/d" pending, and a
// Sync of each empties the set. The result comes out sorted because it is built from a std::set.
std::vector<std::string> ChangeLog::UnflushedBefore(std::size_t index) const {
    std::set<std::string> pending;
    // An index past the end is capped at the log's size, so Unflushed covers every entry.
    for (std::size_t i = 0; i < index && i < Log().size(); ++i) {
        const Entry& entry = Log()[i];
        // The write probe's entries come and go at once and leave nothing to keep.
        if (entry.path.find(".~~check~~access~~") != std::string::npos) {
            continue;
        }
        switch (entry.kind) {
            case Call::Write:
            case Call::Truncate:
                pending.insert(entry.path);
                break;
            case Call::Unlink:  // what it held no longer needs keeping; the folder does
                pending.erase(entry.path);
                pending.insert(FolderOf(entry.path));
                break;
            case Call::RemoveFolder:  // a folder that is gone needs no flush of its own
                pending.erase(entry.path);
                pending.insert(FolderOf(entry.path));
                break;
            case Call::Open:  // a new file: its folder holds a new entry
            case Call::MakeFolder:
#if !defined(_WIN32)
            case Call::MakeLink:
#endif
                pending.insert(FolderOf(entry.path));
                break;
            case Call::Rename:
            case Call::Replace:
                // The content carries over to the new name only when the old name was still
                // pending.
                if (pending.erase(entry.path) != 0) {
                    pending.insert(entry.target);
                }
                pending.insert(FolderOf(entry.path));
                pending.insert(FolderOf(entry.target));
                break;
            // A sync clears only its exact path: flushing a folder leaves the files inside it
            // pending.
            case Call::Sync:
                pending.erase(entry.path);
                break;
            default:
                break;
        }
    }
    return {pending.begin(), pending.end()};
}
