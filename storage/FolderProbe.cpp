// The write-access probe: a folder counts as writable when a file can be created and
// deleted, and a subfolder created and removed, in it.
#include "basics/Failure.h"
#include "platform/files.h"
#include "storage/File.h"
#include "storage/FolderTree.h"
#include "storage/FolderWalk.h"
#include "storage/PathQueries.h"

namespace storage {

using basics::Failure;

namespace {

using folder_walk::IsRealFolder;
using folder_walk::WithoutTrailingSeparators;
using folder_walk::WithSeparator;

// Removes a probe that an earlier, failed probe left behind.
bool ClearLeftoverProbe(const std::u16string& probe) {
    switch (GetPathKind(probe)) {
        case PathMissing:
            return true;
        case PathFile:
            return platform::DeleteFile(probe);
        case PathFolder:
            return DeleteFolderTree(probe);
        default:
            return false;
    }
}

bool CreateProbeFile(const std::u16string& probe) {
    File file;
    try {
        return file.Open(probe, platform::kCreateExclusive);
    } catch (const Failure&) {
        return false;  // a probe path too long to be formed cannot be created either
    }
}

}  // namespace

bool CanWriteToFolder(const std::u16string& folder) {
    // An empty folder stands for the root, as the probe path then begins with the separator.
    const std::u16string target =
        folder.empty() ? std::u16string(1, kNativeSeparator) : WithoutTrailingSeparators(folder);
    // A link is not probed: nothing is created behind it.
    if (!IsRealFolder(target)) {
        return false;
    }
    const std::u16string probe = WithSeparator(target) + kProbeName;
    if (!ClearLeftoverProbe(probe)) {
        return false;
    }
    const bool writable = CreateProbeFile(probe) && platform::DeleteFile(probe) &&
                          platform::CreateFolder(probe) && platform::RemoveFolder(probe);
    if (!writable) {
        // A check must not change the folder it checks: what the probe made goes again.
        ClearLeftoverProbe(probe);
    }
    return writable;
}

}  // namespace storage
