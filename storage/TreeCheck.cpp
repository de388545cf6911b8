#include "storage/TreeCheck.h"

#include "platform/files.h"
#include "storage/FolderTree.h"
#include "storage/Paths.h"

namespace storage {

std::optional<TreeCheckFailure> CheckTreeWritable(const std::u16string& folder) {
    if (!CanWriteToFolder(folder)) {
        return TreeCheckFailure{true, folder};
    }
    NameList folders;
    NameList files;
    if (!ListFolder(folders, files, JoinPath(folder, u"*"))) {
        // A listing that broke off would leave entries unchecked.
        return TreeCheckFailure{true, folder};
    }
    for (const std::u16string& name : files) {
        const std::u16string path = JoinPath(folder, name);
        if (!platform::CanReadAndWrite(path)) {
            return TreeCheckFailure{false, path};
        }
    }
    for (const std::u16string& name : folders) {
        if (auto failure = CheckTreeWritable(JoinPath(folder, name))) {
            return failure;
        }
    }
    return std::nullopt;
}

}  // namespace storage
