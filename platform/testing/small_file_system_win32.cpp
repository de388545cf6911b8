#include "platform/testing/small_file_system.h"

namespace platform::testing {

// Windows mounts no file system for a folder: it is never made there.
SmallFileSystem::SmallFileSystem(const std::string& path, std::uint64_t) : path_(path) {}

SmallFileSystem::~SmallFileSystem() = default;

}  // namespace platform::testing
