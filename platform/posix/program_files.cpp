// Program files: finding one on the search path, and reading the start of one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "platform/native_text.h"
#include "platform/posix/posix_detail.h"
#include "platform/posix/syscalls.h"
#include "platform/process.h"

namespace platform {
namespace {

// Whether `path` leads to a regular file that this process may run.
bool IsRunnableFile(const std::string& path) {
    // Flags of 0 make statx follow links, and only the file type is requested; a failed statx
    // simply rejects the candidate.
    struct statx info {};
    return sys::Statx(AT_FDCWD, path.c_str(), 0, STATX_TYPE, &info) == 0 &&
           S_ISREG(info.stx_mode) && sys::FollowingAccess(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::u16string> FindProgramOnPath(std::u16string_view name) {
    std::string nativeName;
    // Checked before conversion so that an unusable name never searches PATH.
    if (name.empty() || name.find(u'/') != std::u16string_view::npos) {
        detail::Fail(EINVAL);
        return std::nullopt;
    }
    if (!ToNative(name, nativeName)) {
        detail::Fail(EILSEQ);
        return std::nullopt;
    }
    const char* searchPath = sys::Getenv("PATH");
    // A missing PATH is treated as empty, so the loop does not run and the search ends with
    // ENOENT.
    std::string_view rest = searchPath != nullptr ? searchPath : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        // With "/bin::/usr/bin" the first folder is "/bin" and `rest` becomes ":/usr/bin"; next
        // comes the empty folder, which is skipped. Last comes "/usr/bin", where find gives npos
        // and all that remains is consumed.
        rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
        if (folder.empty() || folder.front() != '/') {
            continue;
        }
        std::string candidate(folder);
        // A folder "/" is kept as it is, so the name "ls" yields "/ls" rather than "//ls".
        if (candidate.back() != '/') {
            candidate += '/';
        }
        candidate += nativeName;
        if (IsRunnableFile(candidate)) {
            return FromNative(candidate);
        }
    }
    detail::Fail(ENOENT);
    return std::nullopt;
}

std::optional<std::string> ReadProgramStart(const std::u16string& program, std::size_t count) {
    std::string native;
    if (!ToNative(program, native)) {
        detail::Fail(EILSEQ);
        return std::nullopt;
    }
    // O_NONBLOCK keeps a FIFO from hanging the open.
    const int fd = sys::Open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
    if (fd < 0) {
        detail::FailErrno();
        return std::nullopt;
    }
    std::string bytes;
    struct stat info {};
    int error = 0;
    if (sys::Fstat(fd, &info) != 0) {
        error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        // A folder is reported as EISDIR; any other non-regular file, such as a FIFO or device, is
        // reported as EACCES.
        error = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
    } else {
        bytes.resize(count);
        std::size_t done = 0;
        // Reads until `count` bytes arrive or the file ends, since one read may return fewer; a
        // `count` of 0 returns an empty string.
        while (done < count) {
            const ssize_t got = sys::Read(fd, bytes.data() + done, count - done);
            if (got < 0) {
                error = errno;
                break;
            }
            if (got == 0) {
                break;
            }
            done += static_cast<std::size_t>(got);
        }
        bytes.resize(done);
    }
    // Closes on every path; the error was saved in a local beforehand because Close may change
    // errno.
    sys::Close(fd);
    if (error != 0) {
        detail::Fail(error);
        return std::nullopt;
    }
    return bytes;
}

}  // namespace platform
