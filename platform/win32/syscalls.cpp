#include "platform/win32/syscalls.h"

#include <bcrypt.h>

#include "platform/win32/win32_detail.h"

namespace platform::win {

bool Refused(Call kind) {
    const int error = AskCallHook(kind);
    if (error == 0) {
        return false;
    }
    ::SetLastError(detail::Win32FromErrno(error));
    return true;
}

HANDLE CreateFile(const wchar_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    return Refused(Call::Open)
               ? INVALID_HANDLE_VALUE
               : ::CreateFileW(path, access, share, nullptr, disposition, flags, nullptr);
}
BOOL CloseHandle(HANDLE handle) {
    if (Refused(Call::Close)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        ::SetLastError(error);
        return FALSE;
    }
    return ::CloseHandle(handle);
}
BOOL ReadFile(HANDLE handle, void* buffer, DWORD count, DWORD* done) {
    return Refused(Call::Read) ? FALSE : ::ReadFile(handle, buffer, count, done, nullptr);
}
BOOL WriteFile(HANDLE handle, const void* buffer, DWORD count, DWORD* done) {
    return Refused(Call::Write) ? FALSE : ::WriteFile(handle, buffer, count, done, nullptr);
}
BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* position,
                      DWORD origin) {
    return Refused(Call::Seek) ? FALSE : ::SetFilePointerEx(handle, distance, position, origin);
}
BOOL GetFileInformationByHandle(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
    return Refused(Call::FileStat) ? FALSE : ::GetFileInformationByHandle(handle, info);
}
BOOL GetFileAttributesEx(const wchar_t* path, WIN32_FILE_ATTRIBUTE_DATA* info) {
    return Refused(Call::LinkStat) ? FALSE
                                   : ::GetFileAttributesExW(path, GetFileExInfoStandard, info);
}
BOOL SetEndOfFile(HANDLE handle) {
    return Refused(Call::Truncate) ? FALSE : ::SetEndOfFile(handle);
}
BOOL FlushFileBuffers(HANDLE handle) {
    return Refused(Call::Sync) ? FALSE : ::FlushFileBuffers(handle);
}
BOOL DeleteFile(const wchar_t* path) {
    return Refused(Call::Unlink) ? FALSE : ::DeleteFileW(path);
}
BOOL CreateDirectory(const wchar_t* path) {
    return Refused(Call::MakeFolder) ? FALSE : ::CreateDirectoryW(path, nullptr);
}
BOOL RemoveDirectory(const wchar_t* path) {
    return Refused(Call::RemoveFolder) ? FALSE : ::RemoveDirectoryW(path);
}
BOOL MoveFileEx(const wchar_t* from, const wchar_t* to, bool replace) {
    // Write-through: the call returns once the rename is on the disk.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    return Refused(replace ? Call::Replace : Call::Rename) ? FALSE : ::MoveFileExW(from, to, flags);
}
BOOL CopyFileEx(const wchar_t* from, const wchar_t* to, DWORD flags) {
    return Refused(Call::Copy) ? FALSE : ::CopyFileExW(from, to, nullptr, nullptr, nullptr, flags);
}
BOOL SetFileAttributes(const wchar_t* path, DWORD attributes) {
    return Refused(Call::SetAttributes) ? FALSE : ::SetFileAttributesW(path, attributes);
}
BOOL GetDiskFreeSpace(const wchar_t* path, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                      DWORD* freeClusters) {
    if (Refused(Call::FreeSpace)) {
        return FALSE;
    }
    wchar_t root[MAX_PATH + 1] = {};
    DWORD totalClusters = 0;
    return ::GetVolumePathNameW(path, root, MAX_PATH + 1) &&
           ::GetDiskFreeSpaceW(root, sectorsPerCluster, bytesPerSector, freeClusters,
                               &totalClusters);
}
HANDLE FindFirstFileEx(const wchar_t* pattern, WIN32_FIND_DATAW* data) {
    return Refused(Call::OpenFolder)
               ? INVALID_HANDLE_VALUE
               : ::FindFirstFileExW(pattern, FindExInfoBasic, data, FindExSearchNameMatch, nullptr,
                                    FIND_FIRST_EX_LARGE_FETCH);
}
BOOL FindNextFile(HANDLE search, WIN32_FIND_DATAW* data) {
    return Refused(Call::ReadFolder) ? FALSE : ::FindNextFileW(search, data);
}
BOOL FindClose(HANDLE search) {
    if (Refused(Call::CloseFolder)) {
        const DWORD error = ::GetLastError();
        ::FindClose(search);
        ::SetLastError(error);
        return FALSE;
    }
    return ::FindClose(search);
}
DWORD GetCurrentDirectory(DWORD size, wchar_t* buffer) {
    return Refused(Call::CurrentFolder) ? 0 : ::GetCurrentDirectoryW(size, buffer);
}
DWORD GetEnvironmentVariable(const wchar_t* name, wchar_t* buffer, DWORD size) {
    return Refused(Call::Environment) ? 0 : ::GetEnvironmentVariableW(name, buffer, size);
}
DWORD GetModuleFileName(wchar_t* buffer, DWORD size) {
    return Refused(Call::ModulePath) ? 0 : ::GetModuleFileNameW(nullptr, buffer, size);
}
bool GenerateRandom(void* buffer, ULONG count) {
    if (Refused(Call::Random)) {
        return false;
    }
    const NTSTATUS status = ::BCryptGenRandom(nullptr, static_cast<PUCHAR>(buffer), count,
                                              BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status != 0) {
        ::SetLastError(ERROR_GEN_FAILURE);
        return false;
    }
    return true;
}
BOOL CreateProcess(const wchar_t* program, wchar_t* commandLine, wchar_t* environment,
                   const wchar_t* folder, STARTUPINFOW* startup, PROCESS_INFORMATION* process) {
    const BOOL inherit = (startup->dwFlags & STARTF_USESTDHANDLES) != 0 ? TRUE : FALSE;
    return Refused(Call::Spawn) ? FALSE
                                : ::CreateProcessW(program, commandLine, nullptr, nullptr, inherit,
                                                   CREATE_UNICODE_ENVIRONMENT, environment, folder,
                                                   startup, process);
}
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    return Refused(Call::WaitChild) ? WAIT_FAILED : ::WaitForSingleObject(object, milliseconds);
}
BOOL GetExitCodeProcess(HANDLE process, DWORD* code) {
    return Refused(Call::ExitCode) ? FALSE : ::GetExitCodeProcess(process, code);
}
BOOL TerminateProcess(HANDLE process, UINT code) {
    return Refused(Call::Terminate) ? FALSE : ::TerminateProcess(process, code);
}
DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds) {
    return Refused(Call::WaitIdle) ? WAIT_FAILED : ::WaitForInputIdle(process, milliseconds);
}
BOOL WriteConsole(HANDLE console, const wchar_t* text, DWORD count, DWORD* done) {
    return Refused(Call::Console) ? FALSE : ::WriteConsoleW(console, text, count, done, nullptr);
}
DWORD GetConsoleProcessList(DWORD* processes, DWORD count) {
    return Refused(Call::ConsoleList) ? 0 : ::GetConsoleProcessList(processes, count);
}
BOOL FreeConsole() {
    return Refused(Call::LeaveConsole) ? FALSE : ::FreeConsole();
}
LSTATUS RegOpenKeyEx(HKEY parent, const wchar_t* path, HKEY* key) {
    return Refused(Call::RegistryOpen) ? static_cast<LSTATUS>(::GetLastError())
                                       : ::RegOpenKeyExW(parent, path, 0, KEY_QUERY_VALUE, key);
}
LSTATUS RegEnumValue(HKEY key, DWORD index, wchar_t* name, DWORD* nameSize, BYTE* data,
                     DWORD* dataSize) {
    return Refused(Call::RegistryRead)
               ? static_cast<LSTATUS>(::GetLastError())
               : ::RegEnumValueW(key, index, name, nameSize, nullptr, nullptr, data, dataSize);
}
HRESULT SHGetFolderPath(int folder, wchar_t* path) {
    return Refused(Call::ShellFolder)
               ? HRESULT_FROM_WIN32(::GetLastError())
               : ::SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path);
}

}  // namespace platform::win
