// The POSIX side of the call logs: what reads, writes and opens look like in the table.
#include <fcntl.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

#include "platform/files.h"
#include "support/call_log_detail.h"
#include "support/platform_call_log.h"

namespace fs = std::filesystem;
using platform::Call;
using platform::sys::Table;

namespace {

std::vector<std::size_t>& ReadSizes() {
    static std::vector<std::size_t> sizes;
    return sizes;
}

decltype(Table::read) gReadBefore = nullptr;

// The requested count is logged, not the number of bytes the read returns.
ssize_t RecordRead(int fd, void* buffer, size_t count) {
    ReadSizes().push_back(count);
    return gReadBefore(fd, buffer, count);
}

decltype(Table::write) gWriteBefore = nullptr;
std::size_t gWriteLimit = 0;

// Only the count is capped. With limit 4, a 10-byte write passes 4, and the caller sees a short
// write and must write the rest.
ssize_t ShortWrite(int fd, const void* buffer, size_t count) {
    return gWriteBefore(fd, buffer, count < gWriteLimit ? count : gWriteLimit);
}

}  // namespace

ReadSizeLog::ReadSizeLog() {
    ReadSizes().clear();
    gReadBefore = platform::sys::Current().read;
    // Only the read entry is swapped, and the destructor restores only that entry.
    platform::sys::Current().read = RecordRead;
}

ReadSizeLog::~ReadSizeLog() {
    platform::sys::Current().read = gReadBefore;
}

const std::vector<std::size_t>& ReadSizeLog::Sizes() const {
    return ReadSizes();
}

void ReadSizeLog::Clear() {
    ReadSizes().clear();
}

ShortWrites::ShortWrites(std::size_t limit) {
    gWriteLimit = limit;
    gWriteBefore = platform::sys::Current().write;
    platform::sys::Current().write = ShortWrite;
}

ShortWrites::~ShortWrites() {
    platform::sys::Current().write = gWriteBefore;
}

namespace {

struct OpenDescriptor {
    int descriptor;
    std::string path;
};

// Descriptors of this process open on an entry inside folder, by /proc/self/fd.
std::vector<OpenDescriptor> DescriptorsOpenIn(const fs::path& folder) {
    std::vector<OpenDescriptor> found;
    std::error_code error;
    // Resolving symbolic links in folder makes its path match the targets the kernel gives. The
    // trailing slash keeps folder /tmp/a from matching a file in /tmp/ab.
    const fs::path real = fs::weakly_canonical(folder, error);
    const std::string prefix = real.string() + "/";
    // Each entry's name is a descriptor number and its link is the file that descriptor is open
    // on; the walk stops at the first error.
    for (fs::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
         it.increment(error)) {
        std::error_code linkError;
        const std::string target = fs::read_symlink(it->path(), linkError).string();
        // The folder itself, when held open, counts too.
        if (!linkError && (target.rfind(prefix, 0) == 0 || target == real.string())) {
            found.push_back({std::atoi(it->path().filename().c_str()), target});
        }
    }
    return found;
}

}  // namespace

std::vector<std::string> FilesOpenIn(const fs::path& folder) {
    std::vector<std::string> paths;
    for (const OpenDescriptor& open : DescriptorsOpenIn(folder)) {
        paths.push_back(open.path);
    }
    return paths;
}

std::size_t CloseFilesOpenIn(const fs::path& folder) {
    const std::vector<OpenDescriptor> open = DescriptorsOpenIn(folder);
    for (const OpenDescriptor& entry : open) {
        platform::CloseFile(entry.descriptor);
    }
    // The count is of descriptors found, whether or not each close succeeded.
    return open.size();
}

namespace call_log_detail {

void InstallOpenRecordingWrites(Table& table) {
    table.open = [](const char* path, int flags, mode_t mode) {
        // O_RDONLY is zero, so only an open that may write, create or truncate is recorded, even
        // if nothing is written afterwards.
        if ((flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0) {
            call_log_detail::RecordWrite("open for writing");
        }
        return call_log_detail::SavedBeforeWrites().open(path, flags, mode);
    };
}

}  // namespace call_log_detail
