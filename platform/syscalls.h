// The one table through which the platform layer reaches the operating system.
// Each wrapper passes the fault checkpoint first; tests may also replace an entry.
#pragma once

#include <dirent.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace platform::sys {

// Holds one function pointer per wrapped call, each with the signature of the call it stands for.
// The wrappers call entries without checking for null, so any replacement a test installs must
// point to a callable function. It should be restored from Original afterwards.
struct Table {
    // Receives the flags with O_CLOEXEC already added by Open.
    int (*open)(const char* path, int flags, mode_t mode);
    int (*close)(int fd);
    ssize_t (*read)(int fd, void* buffer, size_t count);
    ssize_t (*write)(int fd, const void* buffer, size_t count);
    off_t (*lseek)(int fd, off_t offset, int whence);
    int (*fstat)(int fd, struct stat* info);
    int (*lstat)(const char* path, struct stat* info);
    int (*ftruncate)(int fd, off_t length);
    int (*fsync)(int fd);
    int (*flock)(int fd, int operation);
    int (*unlink)(const char* path);
    int (*mkdir)(const char* path, mode_t mode);
    int (*rmdir)(const char* path);
    // Must fail rather than replace when `to` exists; the default passes RENAME_NOREPLACE.
    int (*renameNoReplace)(const char* from, const char* to);
    // Must not follow a symbolic link at the path. The default closes its descriptor when
    // fdopendir fails.
    DIR* (*opendirNoFollow)(const char* path);
    struct dirent* (*readdir)(DIR* folder);
    int (*closedir)(DIR* folder);
    char* (*getcwd)(char* buffer, size_t size);
    char* (*getenv)(const char* name);
    int (*fchmod)(int fd, mode_t mode);
    int (*access)(const char* path, int mode);
    ssize_t (*readlink)(const char* path, char* buffer, size_t size);
    int (*symlink)(const char* target, const char* path);
    ssize_t (*getrandom)(void* buffer, size_t count, unsigned flags);
    // Follows posix_spawn: it returns 0 or an error number instead of -1 with errno.
    int (*spawn)(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]);
    pid_t (*waitpid)(pid_t pid, int* status, int options);
    int (*kill)(pid_t pid, int signal);
    int (*poll)(struct pollfd* entries, nfds_t count, int milliseconds);
};

// The live table; tests may swap single entries and must restore them.
Table& Current();
// The table as the process started with it.
const Table& Original();

int Open(const char* path, int flags, mode_t mode);
// When the fault plan refuses it, the descriptor is still closed, and -1 comes back with the
// planned errno.
int Close(int fd);
ssize_t Read(int fd, void* buffer, size_t count);
ssize_t Write(int fd, const void* buffer, size_t count);
off_t Lseek(int fd, off_t offset, int whence);
int Fstat(int fd, struct stat* info);
int Lstat(const char* path, struct stat* info);
int Ftruncate(int fd, off_t length);
int Fsync(int fd);
int Flock(int fd, int operation);
int Unlink(const char* path);
int Mkdir(const char* path, mode_t mode);
int Rmdir(const char* path);
int RenameNoReplace(const char* from, const char* to);
DIR* OpendirNoFollow(const char* path);
// Returns null at the end (errno untouched, 0) and on failure (errno set).
struct dirent* Readdir(DIR* folder);
// When refused, the stream is still closed, so the pointer must not be used again even though -1
// comes back.
int Closedir(DIR* folder);
char* Getcwd(char* buffer, size_t size);
char* Getenv(const char* name);
int Fchmod(int fd, mode_t mode);
int Access(const char* path, int mode);
ssize_t Readlink(const char* path, char* buffer, size_t size);
int Symlink(const char* target, const char* path);
ssize_t Getrandom(void* buffer, size_t count, unsigned flags);
// Returns 0 or an error number. A refused spawn returns the planned error and also leaves it in
// errno.
int Spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
          const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]);
pid_t Waitpid(pid_t pid, int* status, int options);
int Kill(pid_t pid, int signal);
int Poll(struct pollfd* entries, nfds_t count, int milliseconds);

}  // namespace platform::sys
