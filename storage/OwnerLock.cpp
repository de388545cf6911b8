/*
 * Joins the owner folder name onto a project path, and takes the lock by opening that folder in
 * the hold-folder mode.
 */
#include "storage/OwnerLock.h"

#include "storage/Paths.h"
#include "storage/ProjectLayout.h"

namespace storage {

std::u16string OwnerFolderOf(std::u16string_view project) {
    return JoinPath(project, kOwnerFolder);
}

bool OwnerLock::Take(const std::u16string& project) {
    return folder_.Open(OwnerFolderOf(project), platform::kHoldFolder);
}

}  // namespace storage
