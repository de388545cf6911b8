/*
 * On Windows the desktop folder comes from the platform's user profile and is returned only if it
 * exists as a folder.
 */
#include "shell/DesktopFolder.h"

#include "platform/user_profile.h"
#include "storage/UtilFile.h"

namespace shell {

std::optional<std::u16string> GetDesktopFolder() {
    std::optional<std::u16string> desktop = platform::GetDesktopFolder();
    if (!desktop || storage::GetPathKind(*desktop) != storage::PathFolder) {
        return std::nullopt;
    }
    return desktop;
}

}  // namespace shell
