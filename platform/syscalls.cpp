/*
 * Routes each platform-layer system call through a replaceable table of function pointers, after
 * asking the fault checkpoint whether to refuse it. Each wrapper calls Refused first. On a planned
 * error it returns the call's failure value with errno set: -1, null, or the error number itself
 * for Spawn. Otherwise it forwards to the matching entry of the live table, which starts as a copy
 * of the default table. Current hands out the live table so tests can swap entries, and Original
 * gives the defaults to restore them from.
 */
#include "platform/syscalls.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

#include "platform/fault.h"

namespace platform::sys {
namespace {

int OpenDefault(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

// With RENAME_NOREPLACE, renameat2 fails with EEXIST when `to` already exists, so an existing file
// is never overwritten by a rename.
int RenameNoReplaceDefault(const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

DIR* OpendirNoFollowDefault(const char* path) {
    // O_NOFOLLOW makes a symbolic link at `path` fail the open instead of listing its target, and
    // O_DIRECTORY makes anything but a folder fail.
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    DIR* folder = ::fdopendir(fd);
    // When fdopendir fails, the descriptor still belongs to this function, so it is closed here.
    // errno is saved around close so the caller sees fdopendir's error, not close's.
    if (folder == nullptr) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return folder;
}

ssize_t GetrandomDefault(void* buffer, size_t count, unsigned flags) {
    return ::getrandom(buffer, count, flags);
}

// Positional aggregate initialization: the entries must stay in the same order as the members of
// Table.
const Table kOriginal = {
    OpenDefault,
    ::close,
    ::read,
    ::write,
    ::lseek,
    ::fstat,
    ::lstat,
    ::ftruncate,
    ::fsync,
    ::flock,
    ::unlink,
    ::mkdir,
    ::rmdir,
    RenameNoReplaceDefault,
    OpendirNoFollowDefault,
    ::readdir,
    ::closedir,
    ::getcwd,
    ::getenv,
    ::fchmod,
    ::access,
    ::readlink,
    ::symlink,
    GetrandomDefault,
    ::posix_spawn,
    ::waitpid,
    ::kill,
    ::poll,
};

// The mutable copy that every wrapper calls through; tests overwrite single entries via Current.
Table gTable = kOriginal;

// The error planned for this call, already stored in errno, or 0.
bool Refused(Call call) {
    // A nonzero result is an error number; putting it in errno makes the refusal look like a real
    // failure of the call.
    const int error = fault::Checkpoint(call);
    if (error == 0) {
        return false;
    }
    errno = error;
    return true;
}

}  // namespace

Table& Current() {
    return gTable;
}
const Table& Original() {
    return kOriginal;
}

int Open(const char* path, int flags, mode_t mode) {
    // O_CLOEXEC is always added, so a descriptor opened here does not pass into a spawned child.
    return Refused(Call::Open) ? -1 : gTable.open(path, flags | O_CLOEXEC, mode);
}
int Close(int fd) {
    if (Refused(Call::Close)) {
        // Linux releases the descriptor even when close reports an error.
        const int error = errno;
        gTable.close(fd);
        errno = error;
        return -1;
    }
    return gTable.close(fd);
}
ssize_t Read(int fd, void* buffer, size_t count) {
    return Refused(Call::Read) ? -1 : gTable.read(fd, buffer, count);
}
ssize_t Write(int fd, const void* buffer, size_t count) {
    return Refused(Call::Write) ? -1 : gTable.write(fd, buffer, count);
}
off_t Lseek(int fd, off_t offset, int whence) {
    return Refused(Call::Seek) ? -1 : gTable.lseek(fd, offset, whence);
}
int Fstat(int fd, struct stat* info) {
    return Refused(Call::FileStat) ? -1 : gTable.fstat(fd, info);
}
int Lstat(const char* path, struct stat* info) {
    return Refused(Call::LinkStat) ? -1 : gTable.lstat(path, info);
}
int Ftruncate(int fd, off_t length) {
    return Refused(Call::Truncate) ? -1 : gTable.ftruncate(fd, length);
}
int Fsync(int fd) {
    return Refused(Call::Sync) ? -1 : gTable.fsync(fd);
}
int Flock(int fd, int operation) {
    return Refused(Call::Lock) ? -1 : gTable.flock(fd, operation);
}
int Unlink(const char* path) {
    return Refused(Call::Unlink) ? -1 : gTable.unlink(path);
}
int Mkdir(const char* path, mode_t mode) {
    return Refused(Call::MakeFolder) ? -1 : gTable.mkdir(path, mode);
}
int Rmdir(const char* path) {
    return Refused(Call::RemoveFolder) ? -1 : gTable.rmdir(path);
}
int RenameNoReplace(const char* from, const char* to) {
    return Refused(Call::Rename) ? -1 : gTable.renameNoReplace(from, to);
}
DIR* OpendirNoFollow(const char* path) {
    return Refused(Call::OpenFolder) ? nullptr : gTable.opendirNoFollow(path);
}
struct dirent* Readdir(DIR* folder) {
    if (Refused(Call::ReadFolder)) {
        return nullptr;
    }
    // errno is cleared first so the caller can tell the end of the folder (null, errno 0) from a
    // failure (null, errno set).
    errno = 0;
    return gTable.readdir(folder);
}
int Closedir(DIR* folder) {
    if (Refused(Call::CloseFolder)) {
        // The stream is released all the same; the fault only changes the answer.
        const int error = errno;
        gTable.closedir(folder);
        errno = error;
        return -1;
    }
    return gTable.closedir(folder);
}
char* Getcwd(char* buffer, size_t size) {
    return Refused(Call::CurrentFolder) ? nullptr : gTable.getcwd(buffer, size);
}
char* Getenv(const char* name) {
    return Refused(Call::Environment) ? nullptr : gTable.getenv(name);
}
int Fchmod(int fd, mode_t mode) {
    return Refused(Call::ChangeMode) ? -1 : gTable.fchmod(fd, mode);
}
int Access(const char* path, int mode) {
    return Refused(Call::Access) ? -1 : gTable.access(path, mode);
}
ssize_t Readlink(const char* path, char* buffer, size_t size) {
    return Refused(Call::ReadLink) ? -1 : gTable.readlink(path, buffer, size);
}
int Symlink(const char* target, const char* path) {
    return Refused(Call::MakeLink) ? -1 : gTable.symlink(target, path);
}
ssize_t Getrandom(void* buffer, size_t count, unsigned flags) {
    return Refused(Call::Random) ? -1 : gTable.getrandom(buffer, count, flags);
}
int Spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
          const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
    if (Refused(Call::Spawn)) {
        // posix_spawn reports failure through its return value, not errno, so the refused error
        // number is returned as the result.
        return errno;
    }
    return gTable.spawn(pid, path, actions, attributes, argv, envp);
}
pid_t Waitpid(pid_t pid, int* status, int options) {
    return Refused(Call::WaitChild) ? -1 : gTable.waitpid(pid, status, options);
}
int Kill(pid_t pid, int signal) {
    return Refused(Call::Signal) ? -1 : gTable.kill(pid, signal);
}
int Poll(struct pollfd* entries, nfds_t count, int milliseconds) {
    return Refused(Call::Poll) ? -1 : gTable.poll(entries, count, milliseconds);
}

}  // namespace platform::sys
