// The one table through which the Win32 platform layer reaches the operating system, made
// from one list as on POSIX, so that an entry's kind, type and default function cannot
// drift apart. Every call first asks the call hook, where tests plan faults: a planned
// fault sets the matching Win32 error as the last error and returns the call's failure
// value, as the system would. Tests may also replace an entry. Internal to platform/ and
// the tests.
#pragma once

#include "platform/calls.h"
#include "platform/win32/windows_api.h"

namespace platform::sys {

// Each default is the system's call with the arguments that the platform layer always
// gives it fixed, so that a replacement sees only what varies.
HANDLE CreateFileDefault(const wchar_t* path, DWORD access, DWORD share, DWORD disposition,
                         DWORD flags);
BOOL CloseHandleDefault(HANDLE handle);
BOOL ReadFileDefault(HANDLE handle, void* buffer, DWORD count, DWORD* done);
BOOL WriteFileDefault(HANDLE handle, const void* buffer, DWORD count, DWORD* done);
BOOL SetFilePointerExDefault(HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* position,
                             DWORD origin);
BOOL GetFileInformationByHandleDefault(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info);
BOOL GetFileAttributesExDefault(const wchar_t* path, WIN32_FILE_ATTRIBUTE_DATA* info);
BOOL SetEndOfFileDefault(HANDLE handle);
BOOL FlushFileBuffersDefault(HANDLE handle);
BOOL DeleteFileDefault(const wchar_t* path);
BOOL CreateDirectoryDefault(const wchar_t* path);
BOOL RemoveDirectoryDefault(const wchar_t* path);
BOOL MoveFileDefault(const wchar_t* from, const wchar_t* to);
BOOL MoveFileReplacingDefault(const wchar_t* from, const wchar_t* to);
BOOL CopyFileExDefault(const wchar_t* from, const wchar_t* to, DWORD flags);
BOOL SetFileAttributesDefault(const wchar_t* path, DWORD attributes);
BOOL GetDiskFreeSpaceDefault(const wchar_t* path, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                             DWORD* freeClusters);
HANDLE FindFirstFileExDefault(const wchar_t* pattern, WIN32_FIND_DATAW* data);
BOOL FindNextFileDefault(HANDLE search, WIN32_FIND_DATAW* data);
BOOL FindCloseDefault(HANDLE search);
DWORD GetCurrentDirectoryDefault(DWORD size, wchar_t* buffer);
DWORD GetEnvironmentVariableDefault(const wchar_t* name, wchar_t* buffer, DWORD size);
DWORD GetModuleFileNameDefault(wchar_t* buffer, DWORD size);
BOOL GenerateRandomDefault(void* buffer, ULONG count);
BOOL CreateProcessDefault(const wchar_t* program, wchar_t* commandLine, wchar_t* environment,
                          const wchar_t* folder, STARTUPINFOW* startup,
                          PROCESS_INFORMATION* process);
DWORD WaitForSingleObjectDefault(HANDLE object, DWORD milliseconds);
BOOL GetExitCodeProcessDefault(HANDLE process, DWORD* code);
BOOL TerminateProcessDefault(HANDLE process, UINT code);
DWORD WaitForInputIdleDefault(HANDLE process, DWORD milliseconds);
BOOL WriteConsoleDefault(HANDLE console, const wchar_t* text, DWORD count, DWORD* done);
DWORD GetConsoleProcessListDefault(DWORD* processes, DWORD count);
BOOL FreeConsoleDefault();
LSTATUS RegOpenKeyExDefault(HKEY parent, const wchar_t* path, HKEY* key);
LSTATUS RegEnumValueDefault(HKEY key, DWORD index, wchar_t* name, DWORD* nameSize, BYTE* data,
                            DWORD* dataSize);
HRESULT SHGetFolderPathDefault(int folder, wchar_t* path);

// X(kind, table field, function type, default function)
#define QUORVEL_SYSTEM_CALLS(X)                                                                   \
    X(Open, createFile, HANDLE(const wchar_t*, DWORD, DWORD, DWORD, DWORD), CreateFileDefault)    \
    X(Close, closeHandle, BOOL(HANDLE), CloseHandleDefault)                                       \
    X(Read, readFile, BOOL(HANDLE, void*, DWORD, DWORD*), ReadFileDefault)                        \
    X(Write, writeFile, BOOL(HANDLE, const void*, DWORD, DWORD*), WriteFileDefault)               \
    X(Seek, setFilePointerEx, BOOL(HANDLE, LARGE_INTEGER, LARGE_INTEGER*, DWORD),                 \
      SetFilePointerExDefault)                                                                    \
    X(FileStat, getFileInformationByHandle, BOOL(HANDLE, BY_HANDLE_FILE_INFORMATION*),            \
      GetFileInformationByHandleDefault)                                                          \
    X(LinkStat, getFileAttributesEx, BOOL(const wchar_t*, WIN32_FILE_ATTRIBUTE_DATA*),            \
      GetFileAttributesExDefault)                                                                 \
    X(Truncate, setEndOfFile, BOOL(HANDLE), SetEndOfFileDefault)                                  \
    X(Sync, flushFileBuffers, BOOL(HANDLE), FlushFileBuffersDefault)                              \
    X(Unlink, deleteFile, BOOL(const wchar_t*), DeleteFileDefault)                                \
    X(MakeFolder, createDirectory, BOOL(const wchar_t*), CreateDirectoryDefault)                  \
    X(RemoveFolder, removeDirectory, BOOL(const wchar_t*), RemoveDirectoryDefault)                \
    X(Rename, moveFile, BOOL(const wchar_t*, const wchar_t*), MoveFileDefault)                    \
    X(Replace, moveFileReplacing, BOOL(const wchar_t*, const wchar_t*), MoveFileReplacingDefault) \
    X(Copy, copyFileEx, BOOL(const wchar_t*, const wchar_t*, DWORD), CopyFileExDefault)           \
    X(FreeSpace, getDiskFreeSpace, BOOL(const wchar_t*, DWORD*, DWORD*, DWORD*),                  \
      GetDiskFreeSpaceDefault)                                                                    \
    X(SetAttributes, setFileAttributes, BOOL(const wchar_t*, DWORD), SetFileAttributesDefault)    \
    X(OpenFolder, findFirstFileEx, HANDLE(const wchar_t*, WIN32_FIND_DATAW*),                     \
      FindFirstFileExDefault)                                                                     \
    X(ReadFolder, findNextFile, BOOL(HANDLE, WIN32_FIND_DATAW*), FindNextFileDefault)             \
    X(CloseFolder, findClose, BOOL(HANDLE), FindCloseDefault)                                     \
    X(CurrentFolder, getCurrentDirectory, DWORD(DWORD, wchar_t*), GetCurrentDirectoryDefault)     \
    X(Environment, getEnvironmentVariable, DWORD(const wchar_t*, wchar_t*, DWORD),                \
      GetEnvironmentVariableDefault)                                                              \
    X(ModulePath, getModuleFileName, DWORD(wchar_t*, DWORD), GetModuleFileNameDefault)            \
    X(Random, generateRandom, BOOL(void*, ULONG), GenerateRandomDefault)                          \
    X(Spawn, createProcess,                                                                       \
      BOOL(const wchar_t*, wchar_t*, wchar_t*, const wchar_t*, STARTUPINFOW*,                     \
           PROCESS_INFORMATION*),                                                                 \
      CreateProcessDefault)                                                                       \
    X(WaitChild, waitForSingleObject, DWORD(HANDLE, DWORD), WaitForSingleObjectDefault)           \
    X(ExitCode, getExitCodeProcess, BOOL(HANDLE, DWORD*), GetExitCodeProcessDefault)              \
    X(Terminate, terminateProcess, BOOL(HANDLE, UINT), TerminateProcessDefault)                   \
    X(WaitIdle, waitForInputIdle, DWORD(HANDLE, DWORD), WaitForInputIdleDefault)                  \
    X(Console, writeConsole, BOOL(HANDLE, const wchar_t*, DWORD, DWORD*), WriteConsoleDefault)    \
    X(ConsoleList, getConsoleProcessList, DWORD(DWORD*, DWORD), GetConsoleProcessListDefault)     \
    X(LeaveConsole, freeConsole, BOOL(), FreeConsoleDefault)                                      \
    X(RegistryOpen, regOpenKeyEx, LSTATUS(HKEY, const wchar_t*, HKEY*), RegOpenKeyExDefault)      \
    X(RegistryRead, regEnumValue, LSTATUS(HKEY, DWORD, wchar_t*, DWORD*, BYTE*, DWORD*),          \
      RegEnumValueDefault)                                                                        \
    X(ShellFolder, shGetFolderPath, HRESULT(int, wchar_t*), SHGetFolderPathDefault)

}  // namespace platform::sys

#include "platform/call_table.h"

namespace platform::win {

// Whether the hook refuses a call of `kind`; its error is then the thread's last error.
bool Refused(Call kind);

HANDLE CreateFile(const wchar_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags);
// The handle is released even when a fault is planned for the close.
BOOL CloseHandle(HANDLE handle);
BOOL ReadFile(HANDLE handle, void* buffer, DWORD count, DWORD* done);
BOOL WriteFile(HANDLE handle, const void* buffer, DWORD count, DWORD* done);
BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* position, DWORD origin);
BOOL GetFileInformationByHandle(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info);
BOOL GetFileAttributesEx(const wchar_t* path, WIN32_FILE_ATTRIBUTE_DATA* info);
BOOL SetEndOfFile(HANDLE handle);
BOOL FlushFileBuffers(HANDLE handle);
BOOL DeleteFile(const wchar_t* path);
BOOL CreateDirectory(const wchar_t* path);
BOOL RemoveDirectory(const wchar_t* path);
// Renames without replacing (Rename) or over an existing file (Replace), write-through:
// the call returns once the rename is on the disk.
BOOL MoveFileEx(const wchar_t* from, const wchar_t* to, bool replace);
BOOL CopyFileEx(const wchar_t* from, const wchar_t* to, DWORD flags);
BOOL SetFileAttributes(const wchar_t* path, DWORD attributes);
// The volume's free clusters and their size, asked through the root of the volume that
// holds `path`.
BOOL GetDiskFreeSpace(const wchar_t* path, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                      DWORD* freeClusters);
HANDLE FindFirstFileEx(const wchar_t* pattern, WIN32_FIND_DATAW* data);
BOOL FindNextFile(HANDLE search, WIN32_FIND_DATAW* data);
// The search is released even when a fault is planned for the close.
BOOL FindClose(HANDLE search);
DWORD GetCurrentDirectory(DWORD size, wchar_t* buffer);
DWORD GetEnvironmentVariable(const wchar_t* name, wchar_t* buffer, DWORD size);
DWORD GetModuleFileName(wchar_t* buffer, DWORD size);
// Fills the buffer from the system's random source; false on failure.
bool GenerateRandom(void* buffer, ULONG count);
// With `startup` naming standard handles, the child inherits the inheritable handles.
BOOL CreateProcess(const wchar_t* program, wchar_t* commandLine, wchar_t* environment,
                   const wchar_t* folder, STARTUPINFOW* startup, PROCESS_INFORMATION* process);
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
BOOL GetExitCodeProcess(HANDLE process, DWORD* code);
BOOL TerminateProcess(HANDLE process, UINT code);
DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds);
BOOL WriteConsole(HANDLE console, const wchar_t* text, DWORD count, DWORD* done);
DWORD GetConsoleProcessList(DWORD* processes, DWORD count);
BOOL FreeConsole();
// The registry calls return their error instead of setting the last error.
LSTATUS RegOpenKeyEx(HKEY parent, const wchar_t* path, HKEY* key);
LSTATUS RegEnumValue(HKEY key, DWORD index, wchar_t* name, DWORD* nameSize, BYTE* data,
                     DWORD* dataSize);
// Also returns its error.
HRESULT SHGetFolderPath(int folder, wchar_t* path);

}  // namespace platform::win
