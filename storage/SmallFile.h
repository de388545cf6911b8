// Reading a small file whole: settings, language libraries, the desktop's folder list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "storage/FileSystem.h"

namespace storage {

// The bytes of the file at `path`, read in one piece while others may only read it.
// Nothing when it cannot be opened, its size cannot be read, it holds more than
// `maxSize` bytes, or it cannot be read whole: a part of a file never passes for all
// of it. Then `problem` (when given) says why, in words for a developer's trace or a
// start-up error, without the path.
std::optional<std::string> ReadSmallFile(const std::u16string& path, std::uint32_t maxSize,
                                         std::string* problem, FileSystem& files = TheDisk());

}  // namespace storage
