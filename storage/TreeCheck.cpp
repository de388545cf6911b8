#include "storage/TreeCheck.h"

#include "platform/files.h"
#include "storage/FolderTree.h"
#include "storage/Paths.h"

namespace storage {

namespace {

bool FolderPasses(const std::u16string& folder, FolderTest test) {
    if (test == FolderTest::Probe) {
        return CanWriteToFolder(folder);
    }
    const std::optional<platform::EntryInfo> entry = platform::GetEntryInfo(folder);
    return entry && entry->isFolder && platform::CanWriteInFolder(folder);
}

}  // namespace

std::optional<TreeCheckFailure> CheckTreeWritable(const std::u16string& folder, FolderTest test) {
    if (!FolderPasses(folder, test)) {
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
        if (auto failure = CheckTreeWritable(JoinPath(folder, name), test)) {
            return failure;
        }
    }
    return std::nullopt;
}

}  // namespace storage
