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
    for (const std::u16string& name : names) {
        const std::u16string path = JoinPath(folder, name);
        if (!files.CanReadAndWrite(path)) {
            return TreeCheckFailure{false, path};
        }
    }
    for (const std::u16string& name : folders) {
        if (auto failure = CheckTreeWritable(files, JoinPath(folder, name))) {
            return failure;
        }
    }
    return std::nullopt;
}

}  // namespace storage
