// The kinds of operating-system call that the platform layer makes, one per call, and the
// hook that every one of them asks first, where tests plan faults. Each system has its
// own list; the kinds both share carry the same name, so that a fault plan written
// against them (fail the third Open, fail every Rename) means the same on both.
#pragma once

// X(kind, printed name): the name as the system's manual has it.
#if defined(_WIN32)
#define QUORVEL_CALL_KINDS(X)                   \
    X(Open, "CreateFileW")                      \
    X(Close, "CloseHandle")                     \
    X(Read, "ReadFile")                         \
    X(Write, "WriteFile")                       \
    X(Seek, "SetFilePointerEx")                 \
    X(FileStat, "GetFileInformationByHandle")   \
    X(LinkStat, "GetFileAttributesExW")         \
    X(Truncate, "SetEndOfFile")                 \
    X(Sync, "FlushFileBuffers")                 \
    X(Unlink, "DeleteFileW")                    \
    X(MakeFolder, "CreateDirectoryW")           \
    X(RemoveFolder, "RemoveDirectoryW")         \
    X(Rename, "MoveFileExW")                    \
    X(Replace, "MoveFileExW(REPLACE_EXISTING)") \
    X(Copy, "CopyFileExW")                      \
    X(FreeSpace, "GetDiskFreeSpaceW")           \
    X(SetAttributes, "SetFileAttributesW")      \
    X(OpenFolder, "FindFirstFileExW")           \
    X(ReadFolder, "FindNextFileW")              \
    X(CloseFolder, "FindClose")                 \
    X(CurrentFolder, "GetCurrentDirectoryW")    \
    X(Environment, "GetEnvironmentVariableW")   \
    X(ModulePath, "GetModuleFileNameW")         \
    X(Random, "BCryptGenRandom")                \
    X(Spawn, "CreateProcessW")                  \
    X(WaitChild, "WaitForSingleObject")         \
    X(ExitCode, "GetExitCodeProcess")           \
    X(Terminate, "TerminateProcess")            \
    X(WaitIdle, "WaitForInputIdle")             \
    X(Console, "WriteConsoleW")                 \
    X(ConsoleList, "GetConsoleProcessList")     \
    X(LeaveConsole, "FreeConsole")              \
    X(RegistryOpen, "RegOpenKeyExW")            \
    X(RegistryRead, "RegEnumValueW")            \
    X(ShellFolder, "SHGetFolderPathW")
#else
#define QUORVEL_CALL_KINDS(X)       \
    X(Open, "open")                 \
    X(Close, "close")               \
    X(Read, "read")                 \
    X(Write, "write")               \
    X(Seek, "lseek")                \
    X(FileStat, "fstat")            \
    X(LinkStat, "lstat")            \
    X(ExtendedStat, "statx")        \
    X(Truncate, "ftruncate")        \
    X(Sync, "fsync")                \
    X(StartSync, "sync_file_range") \
    X(Lock, "flock")                \
    X(Unlink, "unlink")             \
    X(MakeFolder, "mkdir")          \
    X(RemoveFolder, "rmdir")        \
    X(Rename, "renameat2")          \
    X(Replace, "rename")            \
    X(OpenFolder, "opendir")        \
    X(ReadFolder, "readdir")        \
    X(CloseFolder, "closedir")      \
    X(CurrentFolder, "getcwd")      \
    X(Environment, "getenv")        \
    X(ChangeMode, "fchmod")         \
    X(Access, "faccessat")          \
    X(FollowingAccess, "access")    \
    X(FreeSpace, "statvfs")         \
    X(UserId, "geteuid")            \
    X(ReadLink, "readlink")         \
    X(MakeLink, "symlink")          \
    X(Random, "getrandom")          \
    X(Spawn, "posix_spawn")         \
    X(WaitChild, "waitpid")         \
    X(Signal, "kill")               \
    X(Poll, "poll")
#endif

namespace platform {

// One kind per operating-system call.
enum class Call {
#define QUORVEL_CALL_KIND(kind, name) kind,
    QUORVEL_CALL_KINDS(QUORVEL_CALL_KIND)
#undef QUORVEL_CALL_KIND
        Count
};

// The name of the call as the operating system's manual has it ("renameat2").
const char* CallName(Call call);

// Asked before every call: the error number (an errno value) to report instead of
// making it, or 0.
using CallHook = int (*)(Call call);
void SetCallHook(CallHook hook);
// Whether the hook refuses a call of `kind`; its error number then, or 0.
int AskCallHook(Call kind);

}  // namespace platform
