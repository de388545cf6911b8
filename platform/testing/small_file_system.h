// A small file system of its own in a folder, for tests of what happens when a disk fills
// up: a memory file system (tmpfs) of a few pages, which takes room for file data alone,
// in pages. Only where the process may mount one (root on Linux); elsewhere it is not made.
#pragma once

#include <cstdint>
#include <string>

namespace platform::testing {

class SmallFileSystem {
  public:
    // Mounts a file system of `bytes` (rounded up to pages) on the folder `path`, which
    // must exist; Made() tells whether that worked.
    SmallFileSystem(const std::string& path, std::uint64_t bytes);
    // Takes the file system away again, even while a file in it is open.
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Made() const { return made_; }

  private:
    std::string path_;
    bool made_ = false;
};

}  // namespace platform::testing
