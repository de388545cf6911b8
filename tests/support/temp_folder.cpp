/*
 * Makes uniquely named scratch folders that remove themselves, plus small file helpers for
 * fixtures. A TempFolder draws random names under a base until create_directory reports a new
 * folder. Its destructor first restores the owner's write bit on every folder and then removes the
 * tree with errors ignored, so a test that left folders read-only still cleans up. ToU16 converts
 * a path to the system's separators; U16 uses it for paths handed to the platform layer.
 */
#include "support/temp_folder.h"

#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Gives every folder of the tree its owner's write bit back, so it can be emptied.
void MakeFoldersWritable(const fs::path& root) {
    std::error_code error;
    // symlink_status keeps a link at the root from being followed, and a missing root or a plain
    // file returns here with nothing changed.
    if (!fs::is_directory(fs::symlink_status(root, error))) {
        return;
    }
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, error);
    // recursive_directory_iterator does not descend into linked folders by default, and the
    // is_symlink check below leaves a link's target untouched.
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
    }
}

}  // namespace

TempFolder::TempFolder() : TempFolder(fs::temp_directory_path()) {}

fs::path ScratchBase() {
#ifndef _WIN32
    std::error_code error;
    const fs::path memory = "/dev/shm";
    if (fs::is_directory(memory, error)) {
        return memory;
    }
#endif
    return fs::temp_directory_path();
}

TempFolder::TempFolder(const fs::path& base, std::string_view prefix) {
    std::random_device random;
    for (;;) {
        // create_directory returns false when the name already exists, so a collision draws
        // another number; any other failure throws out of the constructor.
        path_ = base / (std::string(prefix) + std::to_string(random()));
        if (fs::create_directory(path_)) {
            break;
        }
    }
}

TempFolder::~TempFolder() {
    std::error_code error;
    MakeFoldersWritable(path_);
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    fs::remove_all(path_, error);
}

std::u16string TempFolder::U16(std::string_view relative) const {
    return relative.empty() ? ToU16(path_) : ToU16(path_ / relative);
}

std::u16string ToU16(const fs::path& path) {
    // In the system's own form: a relative part written with '/' gets Windows's '\'.
    return fs::path(path).make_preferred().u16string();
}

void WriteBytes(const fs::path& file, std::string_view bytes) {
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path());
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void SetReadOnly(const fs::path& path, bool readOnly) {
    constexpr fs::perms kWrite =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // Making a path read-only clears all three write bits, but making it writable adds back only
    // the owner's, so group and others stay without write.
    fs::permissions(path, readOnly ? kWrite : fs::perms::owner_write,
                    readOnly ? fs::perm_options::remove : fs::perm_options::add);
}
