/*
 * Routes each system call through the mutable table gTable, which starts as a copy of kOriginal,
 * built from the QUORVEL_SYSTEM_CALLS list of default functions. Every wrapper first asks the call
 * hook through Refused. A nonzero answer becomes errno and the call's own failure value, without
 * the real call being made. MakeUninterrupted repeats a real call that failed with EINTR, while
 * Make calls once. Current lets tests swap entries, and Original gives them the defaults to
 * restore. FsyncTogether asks the hook for every descriptor on the calling thread before it runs
 * the real fsyncs across helper threads.
 */
#include "platform/posix/syscalls.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <vector>

namespace platform::sys {

int OpenDefault(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

int RenameNoReplaceDefault(const char* from, const char* to) {
    // RENAME_NOREPLACE makes the rename fail with EEXIST when `to` already exists, instead of
    // replacing it.
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

DIR* OpendirNoFollowDefault(const char* path) {
    // O_NOFOLLOW fails when the last path component is a symbolic link, and O_DIRECTORY fails when
    // it is not a folder.
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    DIR* folder = ::fdopendir(fd);
    if (folder == nullptr) {
        // fdopendir takes the descriptor only on success, so it is closed here, with fdopendir's
        // errno restored for the caller.
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return folder;
}

int AccessNoFollowDefault(const char* path, int mode) {
    return ::faccessat(AT_FDCWD, path, mode, AT_SYMLINK_NOFOLLOW);
}

ssize_t GetrandomDefault(void* buffer, size_t count, unsigned flags) {
    return ::getrandom(buffer, count, flags);
}

namespace {

// Initialized positionally, with one default function per list entry in list order.
const Table kOriginal = {
#define QUORVEL_DEFAULT_FUNCTION(kind, field, type, function) function,
    QUORVEL_SYSTEM_CALLS(QUORVEL_DEFAULT_FUNCTION)
#undef QUORVEL_DEFAULT_FUNCTION
};

Table gTable = kOriginal;

// Whether the hook refuses this call; its error is then in errno.
bool Refused(Call call) {
    // AskCallHook gives 0 to let the call proceed, or the error number to report instead.
    const int error = AskCallHook(call);
    if (error == 0) {
        return false;
    }
    errno = error;
    return true;
}

// The live function of `kind`.
template <Call kind>
auto Function() {
    // Reads the field through a pointer to member on every call, so a test's replacement takes
    // effect on the next call.
    return gTable.*Entry<kind>::member;
}

// The call of `kind`, or `failed` with the planned error in errno.
template <Call kind, typename Result, typename... Args>
Result Make(Result failed, Args... args) {
    return Refused(kind) ? failed : Function<kind>()(args...);
}

// The same, made again while the operating system reports an interrupted call.
template <Call kind, typename Result, typename... Args>
Result MakeUninterrupted(Result failed, Args... args) {
    if (Refused(kind)) {
        return failed;
    }
    // The hook was asked once above; only the real call repeats, and only while it fails with
    // EINTR.
    Result result;
    do {
        result = Function<kind>()(args...);
    } while (result == failed && errno == EINTR);
    return result;
}

}  // namespace

Table& Current() {
    return gTable;
}
const Table& Original() {
    return kOriginal;
}

int Open(const char* path, int flags, mode_t mode) {
    // O_CLOEXEC is always added, so descriptors opened here are not inherited by spawned children.
    return MakeUninterrupted<Call::Open>(-1, path, flags | O_CLOEXEC, mode);
}
int Close(int fd) {
    // A refused close still releases the descriptor, then restores the planned errno.
    if (Refused(Call::Close)) {
        const int error = errno;
        Function<Call::Close>()(fd);
        errno = error;
        return -1;
    }
    return Function<Call::Close>()(fd);
}
ssize_t Read(int fd, void* buffer, size_t count) {
    return MakeUninterrupted<Call::Read>(ssize_t{-1}, fd, buffer, count);
}
ssize_t Write(int fd, const void* buffer, size_t count) {
    return MakeUninterrupted<Call::Write>(ssize_t{-1}, fd, buffer, count);
}
off_t Lseek(int fd, off_t offset, int whence) {
    return Make<Call::Seek>(off_t{-1}, fd, offset, whence);
}
int Fstat(int fd, struct stat* info) {
    return Make<Call::FileStat>(-1, fd, info);
}
int Lstat(const char* path, struct stat* info) {
    return Make<Call::LinkStat>(-1, path, info);
}
int Statx(int folder, const char* path, int flags, unsigned mask, struct statx* info) {
    return Make<Call::ExtendedStat>(-1, folder, path, flags, mask, info);
}
int Ftruncate(int fd, off_t length) {
    return MakeUninterrupted<Call::Truncate>(-1, fd, length);
}
int Fsync(int fd) {
    return MakeUninterrupted<Call::Sync>(-1, fd);
}
void FsyncTogether(const int* fds, int* errors, std::size_t count) {
    // Enough flushes in flight for the disk to take them as one; more threads wait alike.
    constexpr std::size_t kMostThreads = 16;
    std::vector<std::size_t> due;
    for (std::size_t i = 0; i < count; ++i) {
        // The hook is consulted in index order on this thread; refused descriptors keep the
        // planned error and are not synced.
        errors[i] = Refused(Call::Sync) ? errno : 0;
        if (errors[i] == 0) {
            due.push_back(i);
        }
    }
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // The atomic post-increment hands each index to exactly one thread; a thread stops once it
        // draws an index past the end.
        for (std::size_t at = next++; at < due.size(); at = next++) {
            int result = 0;
            do {
                result = Function<Call::Sync>()(fds[due[at]]);
            } while (result != 0 && errno == EINTR);
            // errno is per thread, so the worker that made the call reads the right value.
            errors[due[at]] = result == 0 ? 0 : errno;
        }
    };
    std::vector<std::thread> helpers;
    if (gTable.fsync == kOriginal.fsync) {
        // The calling thread works too, and alone when no thread can be had.
        const std::size_t wanted = std::min(due.size(), kMostThreads) - (due.empty() ? 0 : 1);
        // If a thread cannot be created, the helpers already made are kept and the calling
        // thread's work() takes up the remaining indices.
        try {
            while (helpers.size() < wanted) {
                helpers.emplace_back(work);
            }
        } catch (const std::system_error&) {
        }
    }
    work();
    // Joined before returning because `work` captures `due`, `next` and the arrays by reference.
    for (std::thread& helper : helpers) {
        helper.join();
    }
}
int SyncFileRange(int fd, off_t offset, off_t count, unsigned flags) {
    return MakeUninterrupted<Call::StartSync>(-1, fd, offset, count, flags);
}
int Flock(int fd, int operation) {
    return Make<Call::Lock>(-1, fd, operation);
}
int Unlink(const char* path) {
    return Make<Call::Unlink>(-1, path);
}
int Mkdir(const char* path, mode_t mode) {
    return Make<Call::MakeFolder>(-1, path, mode);
}
int Rmdir(const char* path) {
    return Make<Call::RemoveFolder>(-1, path);
}
int RenameNoReplace(const char* from, const char* to) {
    return Make<Call::Rename>(-1, from, to);
}
int Rename(const char* from, const char* to) {
    return Make<Call::Replace>(-1, from, to);
}
DIR* OpendirNoFollow(const char* path) {
    return Make<Call::OpenFolder>(static_cast<DIR*>(nullptr), path);
}
struct dirent* Readdir(DIR* folder) {
    // A refused read returns null with the hook's nonzero errno, which callers take as a failure,
    // not the end.
    if (Refused(Call::ReadFolder)) {
        return nullptr;
    }
    // Cleared so that a null at the end of the folder leaves errno at 0.
    errno = 0;
    return Function<Call::ReadFolder>()(folder);
}
int Closedir(DIR* folder) {
    if (Refused(Call::CloseFolder)) {
        const int error = errno;
        Function<Call::CloseFolder>()(folder);
        errno = error;
        return -1;
    }
    return Function<Call::CloseFolder>()(folder);
}
char* Getcwd(char* buffer, size_t size) {
    return Make<Call::CurrentFolder>(static_cast<char*>(nullptr), buffer, size);
}
char* Getenv(const char* name) {
    return Make<Call::Environment>(static_cast<char*>(nullptr), name);
}
int Fchmod(int fd, mode_t mode) {
    return Make<Call::ChangeMode>(-1, fd, mode);
}
int Access(const char* path, int mode) {
    return Make<Call::Access>(-1, path, mode);
}
int FollowingAccess(const char* path, int mode) {
    return Make<Call::FollowingAccess>(-1, path, mode);
}
int Statvfs(const char* path, struct statvfs* info) {
    return Make<Call::FreeSpace>(-1, path, info);
}
uid_t Geteuid() {
    // geteuid cannot fail, so (uid_t)-1 appears only for a refused call.
    return Make<Call::UserId>(static_cast<uid_t>(-1));
}
ssize_t Readlink(const char* path, char* buffer, size_t size) {
    return Make<Call::ReadLink>(ssize_t{-1}, path, buffer, size);
}
int Symlink(const char* target, const char* path) {
    return Make<Call::MakeLink>(-1, target, path);
}
ssize_t Getrandom(void* buffer, size_t count, unsigned flags) {
    return MakeUninterrupted<Call::Random>(ssize_t{-1}, buffer, count, flags);
}
int Spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
          const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
    // Returns the hook's error number itself, matching posix_spawn's convention of returning the
    // error.
    if (Refused(Call::Spawn)) {
        return errno;
    }
    return Function<Call::Spawn>()(pid, path, actions, attributes, argv, envp);
}
pid_t Waitpid(pid_t pid, int* status, int options) {
    return MakeUninterrupted<Call::WaitChild>(pid_t{-1}, pid, status, options);
}
int Kill(pid_t pid, int signal) {
    return Make<Call::Signal>(-1, pid, signal);
}
int Poll(struct pollfd* entries, nfds_t count, int milliseconds) {
    return Make<Call::Poll>(-1, entries, count, milliseconds);
}

}  // namespace platform::sys
