/*
 * Takes a snapshot of a tree by reading it only through a given FileSystem, so that a view and the
 * real disk can be compared entry by entry, and turns the answers of steps into strings for
 * traces. PictureInto lists one folder at a time, records its files with their bytes, then marks
 * each subfolder and descends into it. Keys are paths relative to the root, joined with "/".
 */
#include "disk_view_fixture.h"

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using storage::File;
using storage::FileSystem;
using storage::NameList;

// The root is passed as an empty relative path, so top-level keys carry no leading slash.
void PictureInto(FileSystem& files, const fs::path& root, const std::string& relative,
                 TreeSnapshot& picture) {
    NameList folders;
    NameList names;
    const fs::path folder = relative.empty() ? root : root / relative;
    if (files.List(ToU16(folder), folders, names) != storage::Listing::Whole) {
        // The trailing slash keeps this marker from colliding with a file key; a failed listing of
        // the root is recorded under "/".
        picture[relative + "/"].kind = TreeEntry::Kind::Other;  // a listing that failed
        return;
    }
    for (const std::u16string& name : names) {
        const std::string path = (relative.empty() ? "" : relative + "/") + fs::path(name).string();
        TreeEntry entry;
        const std::optional<platform::EntryInfo> info = files.GetEntryInfo(ToU16(root / path));
        // If no entry info comes back, the entry counts as a plain file.
        entry.kind = info && info->isLink ? TreeEntry::Kind::Link : TreeEntry::Kind::File;
        File file(files);
        // Links are never opened, so a link's bytes stay empty. A file that fails to open is still
        // recorded as a File, with no bytes.
        if (entry.kind == TreeEntry::Kind::File &&
            file.Open(ToU16(root / path), platform::kReadShared)) {
            entry.bytes.resize(file.GetSize());
            // The second resize trims the buffer to what Read returned, so a short read keeps only
            // the bytes actually read.
            entry.bytes.resize(file.Read(entry.bytes.data(), entry.bytes.size()));
        }
        picture[path] = entry;
    }
    for (const std::u16string& name : folders) {
        const std::string path = (relative.empty() ? "" : relative + "/") + fs::path(name).string();
        // The folder's own entry is written before the descent, which may add a "path/" marker if
        // its listing fails.
        picture[path].kind = TreeEntry::Kind::Folder;
        PictureInto(files, root, path, picture);
    }
}

}  // namespace

TreeSnapshot Picture(FileSystem& files, const fs::path& root) {
    TreeSnapshot picture;
    PictureInto(files, root, "", picture);
    return picture;
}

std::string Answer(bool done, const FileSystem& files) {
    // The error is read from the file system after the call, so this must run before any further
    // operation on it. The text holds no path, so traces from different roots can match.
    return done ? "ok" : "failed " + std::to_string(files.LastError());
}

std::u16string At(const fs::path& root, const char* relative) {
    return ToU16(root / relative);
}

void OpenStep(File& file, const fs::path& root, const char* path, const platform::OpenMode& mode,
              std::vector<std::string>& trace) {
    const bool opened = file.Open(At(root, path), mode);
    // The error comes from the file system the File was built on, which is the one under test.
    trace.push_back(Answer(opened, file.Files()));
}
