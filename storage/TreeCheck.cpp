/*
 * Walks a folder tree depth first through FileSystem and stops at the first folder that fails the
 * write probe or cannot be listed, or the first file that cannot be read and written, returning
 * that place.
 */
#include "storage/TreeCheck.h"

#include "storage/Paths.h"

namespace storage {

std::optional<TreeCheckFailure> CheckTreeWritable(FileSystem& files, const std::u16string& folder) {
    if (!files.CanWriteToFolder(folder)) {
        return TreeCheckFailure{true, folder};
    }
    NameList folders;
    NameList names;
    if (!files.ListFolder(folders, names, JoinPath(folder, u"*"))) {
        // A listing that broke off would leave entries unchecked.
        return TreeCheckFailure{true, folder};
    }
    // The index of the first failing name, or names.size() when all pass.
    const std::size_t failed = files.FirstNotReadAndWrite(folder, names);
    if (failed != names.size()) {
        return TreeCheckFailure{false, JoinPath(folder, names[failed])};
    }
    for (const std::u16string& name : folders) {
        if (auto failure = CheckTreeWritable(files, JoinPath(folder, name))) {
            return failure;
        }
    }
    return std::nullopt;
}

}  // namespace storage
