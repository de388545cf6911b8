// The Win32 calls of the platform layer, each through the call hook: a planned fault sets
// the matching Win32 error as the last error and returns the call's failure value, as the
// system would. Internal to platform/.
#pragma once

#include "platform/calls.h"
#include "platform/win32/windows_api.h"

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
// Renames without replacing (Rename) or over an existing file (Replace).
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
