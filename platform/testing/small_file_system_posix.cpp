/*
 * Mounts a size-limited tmpfs that every user may write on a folder, and detaches it lazily so
 * files still open do not stop the unmount.
 */
#include "platform/testing/small_file_system.h"

#include <sys/mount.h>

namespace platform::testing {

SmallFileSystem::SmallFileSystem(const std::string& path, std::uint64_t bytes) : path_(path) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    made_ = ::mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallFileSystem::~SmallFileSystem() {
    if (made_) {
        ::umount2(path_.c_str(), MNT_DETACH);
    }
}

}  // namespace platform::testing
