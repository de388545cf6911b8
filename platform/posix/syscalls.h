// The one table through which the POSIX platform layer reaches the operating system. It
// is made from one list, so that an entry's kind, type and default function cannot drift
// apart. Every call first asks the call hook, where tests plan faults; tests may also
// replace an entry. Internal to platform/ and the tests.
#pragma once

#include <dirent.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <cstddef>

#include "platform/calls.h"

namespace platform::sys {

// Functions of ours where the C library has none of the form we call.
int OpenDefault(const char* path, int flags, mode_t mode);
int RenameNoReplaceDefault(const char* from, const char* to);
DIR* OpendirNoFollowDefault(const char* path);
int AccessNoFollowDefault(const char* path, int mode);
ssize_t GetrandomDefault(void* buffer, size_t count, unsigned flags);

// X(kind, table field, function type, default function)
#define QUORVEL_SYSTEM_CALLS(X)                                                             \
    X(Open, open, int(const char*, int, mode_t), OpenDefault)                               \
    X(Close, close, int(int), ::close)                                                      \
    X(Read, read, ssize_t(int, void*, size_t), ::read)                                      \
    X(Write, write, ssize_t(int, const void*, size_t), ::write)                             \
    X(Seek, lseek, off_t(int, off_t, int), ::lseek)                                         \
    X(FileStat, fstat, int(int, struct stat*), ::fstat)                                     \
    X(LinkStat, lstat, int(const char*, struct stat*), ::lstat)                             \
    X(ExtendedStat, statx, int(int, const char*, int, unsigned, struct statx*), ::statx)    \
    X(Truncate, ftruncate, int(int, off_t), ::ftruncate)                                    \
    X(Sync, fsync, int(int), ::fsync)                                                       \
    X(StartSync, syncFileRange, int(int, off_t, off_t, unsigned), ::sync_file_range)        \
    X(Lock, flock, int(int, int), ::flock)                                                  \
    X(Unlink, unlink, int(const char*), ::unlink)                                           \
    X(MakeFolder, mkdir, int(const char*, mode_t), ::mkdir)                                 \
    X(RemoveFolder, rmdir, int(const char*), ::rmdir)                                       \
    X(Rename, renameNoReplace, int(const char*, const char*), RenameNoReplaceDefault)       \
    X(Replace, rename, int(const char*, const char*), ::rename)                             \
    X(OpenFolder, opendirNoFollow, DIR*(const char*), OpendirNoFollowDefault)               \
    X(ReadFolder, readdir, struct dirent*(DIR*), ::readdir)                                 \
    X(CloseFolder, closedir, int(DIR*), ::closedir)                                         \
    X(CurrentFolder, getcwd, char*(char*, size_t), ::getcwd)                                \
    X(Environment, getenv, char*(const char*), ::getenv)                                    \
    X(ChangeMode, fchmod, int(int, mode_t), ::fchmod)                                       \
    X(Access, access, int(const char*, int), AccessNoFollowDefault)                         \
    X(FollowingAccess, followingAccess, int(const char*, int), ::access)                    \
    X(FreeSpace, statvfs, int(const char*, struct statvfs*), ::statvfs)                     \
    X(UserId, geteuid, uid_t(), ::geteuid)                                                  \
    X(ReadLink, readlink, ssize_t(const char*, char*, size_t), ::readlink)                  \
    X(MakeLink, symlink, int(const char*, const char*), ::symlink)                          \
    X(Random, getrandom, ssize_t(void*, size_t, unsigned), GetrandomDefault)                \
    X(Spawn, spawn,                                                                         \
      int(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*, \
          char* const*, char* const*),                                                      \
      ::posix_spawn)                                                                        \
    X(WaitChild, waitpid, pid_t(pid_t, int*, int), ::waitpid)                               \
    X(Signal, kill, int(pid_t, int), ::kill)                                                \
    X(Poll, poll, int(struct pollfd*, nfds_t, int), ::poll)

}  // namespace platform::sys

#include "platform/call_table.h"

namespace platform::sys {

// The wrappers. An interrupted call (EINTR) is made again where that is safe: open, read,
// write, ftruncate, fsync, getrandom and waitpid; a planned fault is reported, not retried.
int Open(const char* path, int flags, mode_t mode);
// The descriptor is released even when close reports an error, as on Linux.
int Close(int fd);
ssize_t Read(int fd, void* buffer, size_t count);
ssize_t Write(int fd, const void* buffer, size_t count);
off_t Lseek(int fd, off_t offset, int whence);
int Fstat(int fd, struct stat* info);
int Lstat(const char* path, struct stat* info);
int Statx(int folder, const char* path, int flags, unsigned mask, struct statx* info);
int Ftruncate(int fd, off_t length);
int Fsync(int fd);
// fsync of each descriptor, made at once on a few threads; errors[i] gets 0 or the error of
// fds[i]. The hook is asked for each in turn on the calling thread, so that a planned
// fault meets the same descriptor in every run. Where a test has replaced the fsync entry
// the calls are made one after another on the calling thread, as a replacement need not
// be safe to call from several threads.
void FsyncTogether(const int* fds, int* errors, std::size_t count);
int SyncFileRange(int fd, off_t offset, off_t count, unsigned flags);
int Flock(int fd, int operation);
int Unlink(const char* path);
int Mkdir(const char* path, mode_t mode);
int Rmdir(const char* path);
int RenameNoReplace(const char* from, const char* to);
// Renames over an existing entry of the new name, in one step.
int Rename(const char* from, const char* to);
DIR* OpendirNoFollow(const char* path);
// Returns null at the end (errno 0) and on failure (errno set).
struct dirent* Readdir(DIR* folder);
// The stream is released even when closedir reports an error.
int Closedir(DIR* folder);
char* Getcwd(char* buffer, size_t size);
char* Getenv(const char* name);
int Fchmod(int fd, mode_t mode);
// The access test of the entry itself: a link at the end of the path is not followed.
int Access(const char* path, int mode);
// The access test of what the path leads to: a link at its end is followed.
int FollowingAccess(const char* path, int mode);
int Statvfs(const char* path, struct statvfs* info);
uid_t Geteuid();
ssize_t Readlink(const char* path, char* buffer, size_t size);
int Symlink(const char* target, const char* path);
ssize_t Getrandom(void* buffer, size_t count, unsigned flags);
// Returns 0 or the error number, as posix_spawn does.
int Spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
          const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]);
pid_t Waitpid(pid_t pid, int* status, int options);
int Kill(pid_t pid, int signal);
// An interrupted wait is not made again: the caller's time would start afresh.
int Poll(struct pollfd* entries, nfds_t count, int milliseconds);

}  // namespace platform::sys
