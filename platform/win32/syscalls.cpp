/*
 * Each Default function wraps one Win32 call and fixes the arguments the platform layer never
 * varies. The list macro builds kOriginal from those defaults, and gTable starts as a copy of it.
 * The platform::win wrappers first ask Refused whether the hook plans a fault for their kind, and
 * only then call through the live entry in gTable. There are three shapes of wrapper. Make returns
 * the call's failure value, Release still releases what it was given, and MakeReturningError turns
 * the planned last error into the status the call returns.
 */
#include "platform/win32/syscalls.h"

#include <bcrypt.h>

#include "platform/win32/win32_detail.h"

namespace platform::sys {

HANDLE CreateFileDefault(const wchar_t* path, DWORD access, DWORD share, DWORD disposition,
                         DWORD flags) {
    // Security attributes and the template handle are always null.
    return ::CreateFileW(path, access, share, nullptr, disposition, flags, nullptr);
}
BOOL CloseHandleDefault(HANDLE handle) {
    return ::CloseHandle(handle);
}
BOOL ReadFileDefault(HANDLE handle, void* buffer, DWORD count, DWORD* done) {
    // No OVERLAPPED is passed, so the read completes before returning on a handle opened without
    // FILE_FLAG_OVERLAPPED. The same holds for WriteFileDefault.
    return ::ReadFile(handle, buffer, count, done, nullptr);
}
BOOL WriteFileDefault(HANDLE handle, const void* buffer, DWORD count, DWORD* done) {
    return ::WriteFile(handle, buffer, count, done, nullptr);
}
BOOL SetFilePointerExDefault(HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* position,
                             DWORD origin) {
    return ::SetFilePointerEx(handle, distance, position, origin);
}
BOOL GetFileInformationByHandleDefault(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
    return ::GetFileInformationByHandle(handle, info);
}
BOOL GetFileAttributesExDefault(const wchar_t* path, WIN32_FILE_ATTRIBUTE_DATA* info) {
    // GetFileExInfoStandard is the level that fills a WIN32_FILE_ATTRIBUTE_DATA.
    return ::GetFileAttributesExW(path, GetFileExInfoStandard, info);
}
BOOL SetEndOfFileDefault(HANDLE handle) {
    return ::SetEndOfFile(handle);
}
BOOL FlushFileBuffersDefault(HANDLE handle) {
    return ::FlushFileBuffers(handle);
}
BOOL DeleteFileDefault(const wchar_t* path) {
    return ::DeleteFileW(path);
}
BOOL CreateDirectoryDefault(const wchar_t* path) {
    // A null security descriptor gives the folder default security.
    return ::CreateDirectoryW(path, nullptr);
}
BOOL RemoveDirectoryDefault(const wchar_t* path) {
    return ::RemoveDirectoryW(path);
}
// Write-through: the call returns once the rename is on the disk.
BOOL MoveFileDefault(const wchar_t* from, const wchar_t* to) {
    return ::MoveFileExW(from, to, MOVEFILE_WRITE_THROUGH);
}
BOOL MoveFileReplacingDefault(const wchar_t* from, const wchar_t* to) {
    return ::MoveFileExW(from, to, MOVEFILE_WRITE_THROUGH | MOVEFILE_REPLACE_EXISTING);
}
BOOL CopyFileExDefault(const wchar_t* from, const wchar_t* to, DWORD flags) {
    // No progress routine, context or cancel flag is given, so the copy cannot be watched or
    // cancelled from here.
    return ::CopyFileExW(from, to, nullptr, nullptr, nullptr, flags);
}
BOOL SetFileAttributesDefault(const wchar_t* path, DWORD attributes) {
    return ::SetFileAttributesW(path, attributes);
}
BOOL GetDiskFreeSpaceDefault(const wchar_t* path, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                             DWORD* freeClusters) {
    // GetDiskFreeSpaceW takes a root directory rather than any path, so the volume's mount point
    // is looked up first. The buffer has room for MAX_PATH characters plus one.
    wchar_t root[MAX_PATH + 1] = {};
    // The volume's total cluster count is required by the call but not returned to the caller.
    DWORD totalClusters = 0;
    // `&&` short-circuits: if the volume lookup fails, free space is never asked for, and that
    // lookup's last error is what the caller sees.
    return ::GetVolumePathNameW(path, root, MAX_PATH + 1) &&
           ::GetDiskFreeSpaceW(root, sectorsPerCluster, bytesPerSector, freeClusters,
                               &totalClusters);
}
HANDLE FindFirstFileExDefault(const wchar_t* pattern, WIN32_FIND_DATAW* data) {
    // FindExInfoBasic leaves the short 8.3 name empty. FIND_FIRST_EX_LARGE_FETCH asks the system
    // to use a larger buffer for each directory query.
    return ::FindFirstFileExW(pattern, FindExInfoBasic, data, FindExSearchNameMatch, nullptr,
                              FIND_FIRST_EX_LARGE_FETCH);
}
BOOL FindNextFileDefault(HANDLE search, WIN32_FIND_DATAW* data) {
    return ::FindNextFileW(search, data);
}
BOOL FindCloseDefault(HANDLE search) {
    return ::FindClose(search);
}
DWORD GetCurrentDirectoryDefault(DWORD size, wchar_t* buffer) {
    return ::GetCurrentDirectoryW(size, buffer);
}
DWORD GetEnvironmentVariableDefault(const wchar_t* name, wchar_t* buffer, DWORD size) {
    return ::GetEnvironmentVariableW(name, buffer, size);
}
DWORD GetModuleFileNameDefault(wchar_t* buffer, DWORD size) {
    // A null module means the current process's executable.
    return ::GetModuleFileNameW(nullptr, buffer, size);
}
BOOL GenerateRandomDefault(void* buffer, ULONG count) {
    // A null algorithm handle together with BCRYPT_USE_SYSTEM_PREFERRED_RNG draws from the
    // system's preferred generator.
    const NTSTATUS status = ::BCryptGenRandom(nullptr, static_cast<PUCHAR>(buffer), count,
                                              BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    // BCryptGenRandom returns an NTSTATUS rather than setting the last error. A nonzero status is
    // turned into ERROR_GEN_FAILURE so callers can read the last error as they do for the other
    // BOOL calls.
    if (status != 0) {
        ::SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    return TRUE;
}
BOOL CreateProcessDefault(const wchar_t* program, wchar_t* commandLine, wchar_t* environment,
                          const wchar_t* folder, STARTUPINFOW* startup,
                          PROCESS_INFORMATION* process) {
    // With standard handles named, the child inherits the inheritable handles.
    const BOOL inherit = (startup->dwFlags & STARTF_USESTDHANDLES) != 0 ? TRUE : FALSE;
    // CREATE_UNICODE_ENVIRONMENT declares the environment block as wide characters. Process and
    // thread security attributes stay null.
    return ::CreateProcessW(program, commandLine, nullptr, nullptr, inherit,
                            CREATE_UNICODE_ENVIRONMENT, environment, folder, startup, process);
}
DWORD WaitForSingleObjectDefault(HANDLE object, DWORD milliseconds) {
    return ::WaitForSingleObject(object, milliseconds);
}
BOOL GetExitCodeProcessDefault(HANDLE process, DWORD* code) {
    return ::GetExitCodeProcess(process, code);
}
BOOL TerminateProcessDefault(HANDLE process, UINT code) {
    return ::TerminateProcess(process, code);
}
DWORD WaitForInputIdleDefault(HANDLE process, DWORD milliseconds) {
    return ::WaitForInputIdle(process, milliseconds);
}
BOOL WriteConsoleDefault(HANDLE console, const wchar_t* text, DWORD count, DWORD* done) {
    return ::WriteConsoleW(console, text, count, done, nullptr);
}
DWORD GetConsoleProcessListDefault(DWORD* processes, DWORD count) {
    return ::GetConsoleProcessList(processes, count);
}
BOOL FreeConsoleDefault() {
    return ::FreeConsole();
}
LSTATUS RegOpenKeyExDefault(HKEY parent, const wchar_t* path, HKEY* key) {
    // Options are 0, and KEY_QUERY_VALUE is the access RegEnumValueW needs on the key.
    return ::RegOpenKeyExW(parent, path, 0, KEY_QUERY_VALUE, key);
}
LSTATUS RegEnumValueDefault(HKEY key, DWORD index, wchar_t* name, DWORD* nameSize, BYTE* data,
                            DWORD* dataSize) {
    // The reserved and type arguments are null, so a value's registry type is not reported.
    return ::RegEnumValueW(key, index, name, nameSize, nullptr, nullptr, data, dataSize);
}
HRESULT SHGetFolderPathDefault(int folder, wchar_t* path) {
    // SHGFP_TYPE_CURRENT asks for the folder's current location. `path` must hold MAX_PATH
    // characters.
    return ::SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path);
}

namespace {

// Each row's fourth column expands in list order, so each default function fills the field named
// in the same row.
const Table kOriginal = {
#define QUORVEL_DEFAULT_FUNCTION(kind, field, type, function) function,
    QUORVEL_SYSTEM_CALLS(QUORVEL_DEFAULT_FUNCTION)
#undef QUORVEL_DEFAULT_FUNCTION
};

// This is the mutable copy that tests replace entries in. kOriginal keeps the defaults for
// restoring them.
Table gTable = kOriginal;

}  // namespace

// Returned by reference, so a write through it redirects every later wrapper call of that kind.
Table& Current() {
    return gTable;
}
const Table& Original() {
    return kOriginal;
}

}  // namespace platform::sys

namespace platform::win {

namespace {

// The live function of `kind`.
template <Call kind>
auto Function() {
    // The entry is read on every call, so a replaced entry takes effect at once.
    return sys::Current().*sys::Entry<kind>::member;
}

// The call of `kind`, or `failed` with the planned error as the last error.
template <Call kind, typename Result, typename... Args>
Result Make(Result failed, Args... args) {
    // Refused has already set the planned error as the last error, so `failed` is returned with it
    // and the system is never called. For example, a fault planned for Open makes CreateFile
    // return INVALID_HANDLE_VALUE without calling CreateFileW.
    return Refused(kind) ? failed : Function<kind>()(args...);
}

// The same for a call that releases what it is given: it is released even when a fault
// is planned, and the planned error stays the last error.
template <Call kind, typename Handle>
BOOL Release(Handle handle) {
    if (Refused(kind)) {
        // The real release may overwrite the last error. Saving it here and restoring it
        // afterwards keeps the planned error visible while the handle is still freed rather than
        // leaked.
        const DWORD error = ::GetLastError();
        Function<kind>()(handle);
        ::SetLastError(error);
        return FALSE;
    }
    return Function<kind>()(handle);
}

// The same for the registry and the shell, which return their error instead of setting it.
template <Call kind, typename Result, typename... Args>
Result MakeReturningError(Result (*asError)(DWORD), Args... args) {
    // Refused stored the planned Win32 error as the last error; here it is read back and converted
    // to the call's return type.
    return Refused(kind) ? asError(::GetLastError()) : Function<kind>()(args...);
}

LSTATUS AsStatus(DWORD error) {
    // LSTATUS values are Win32 error codes, so only the type changes.
    return static_cast<LSTATUS>(error);
}
HRESULT AsResult(DWORD error) {
    // HRESULT_FROM_WIN32 wraps a nonzero code in the Win32 facility with the failure bit set. For
    // example, ERROR_ACCESS_DENIED (5) becomes 0x80070005.
    return HRESULT_FROM_WIN32(error);
}

}  // namespace

bool Refused(Call kind) {
    // Zero lets the call through. Any other value is translated by detail::Win32FromErrno before
    // it becomes the last error.
    const int error = AskCallHook(kind);
    if (error == 0) {
        return false;
    }
    ::SetLastError(detail::Win32FromErrno(error));
    return true;
}

HANDLE CreateFile(const wchar_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    // INVALID_HANDLE_VALUE, not null, is CreateFileW's failure value, so callers check the same
    // value whether a fault is planned or real.
    return Make<Call::Open>(INVALID_HANDLE_VALUE, path, access, share, disposition, flags);
}
BOOL CloseHandle(HANDLE handle) {
    return Release<Call::Close>(handle);
}
BOOL ReadFile(HANDLE handle, void* buffer, DWORD count, DWORD* done) {
    return Make<Call::Read>(BOOL{FALSE}, handle, buffer, count, done);
}
BOOL WriteFile(HANDLE handle, const void* buffer, DWORD count, DWORD* done) {
    return Make<Call::Write>(BOOL{FALSE}, handle, buffer, count, done);
}
BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* position,
                      DWORD origin) {
    return Make<Call::Seek>(BOOL{FALSE}, handle, distance, position, origin);
}
BOOL GetFileInformationByHandle(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
    return Make<Call::FileStat>(BOOL{FALSE}, handle, info);
}
BOOL GetFileAttributesEx(const wchar_t* path, WIN32_FILE_ATTRIBUTE_DATA* info) {
    return Make<Call::LinkStat>(BOOL{FALSE}, path, info);
}
BOOL SetEndOfFile(HANDLE handle) {
    return Make<Call::Truncate>(BOOL{FALSE}, handle);
}
BOOL FlushFileBuffers(HANDLE handle) {
    return Make<Call::Sync>(BOOL{FALSE}, handle);
}
BOOL DeleteFile(const wchar_t* path) {
    return Make<Call::Unlink>(BOOL{FALSE}, path);
}
BOOL CreateDirectory(const wchar_t* path) {
    return Make<Call::MakeFolder>(BOOL{FALSE}, path);
}
BOOL RemoveDirectory(const wchar_t* path) {
    return Make<Call::RemoveFolder>(BOOL{FALSE}, path);
}
BOOL MoveFileEx(const wchar_t* from, const wchar_t* to, bool replace) {
    // The two kinds map to separate table entries, so a test can plan a fault for replacing
    // renames alone.
    return replace ? Make<Call::Replace>(BOOL{FALSE}, from, to)
                   : Make<Call::Rename>(BOOL{FALSE}, from, to);
}
BOOL CopyFileEx(const wchar_t* from, const wchar_t* to, DWORD flags) {
    return Make<Call::Copy>(BOOL{FALSE}, from, to, flags);
}
BOOL SetFileAttributes(const wchar_t* path, DWORD attributes) {
    return Make<Call::SetAttributes>(BOOL{FALSE}, path, attributes);
}
BOOL GetDiskFreeSpace(const wchar_t* path, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                      DWORD* freeClusters) {
    return Make<Call::FreeSpace>(BOOL{FALSE}, path, sectorsPerCluster, bytesPerSector,
                                 freeClusters);
}
HANDLE FindFirstFileEx(const wchar_t* pattern, WIN32_FIND_DATAW* data) {
    return Make<Call::OpenFolder>(INVALID_HANDLE_VALUE, pattern, data);
}
BOOL FindNextFile(HANDLE search, WIN32_FIND_DATAW* data) {
    return Make<Call::ReadFolder>(BOOL{FALSE}, search, data);
}
BOOL FindClose(HANDLE search) {
    return Release<Call::CloseFolder>(search);
}
DWORD GetCurrentDirectory(DWORD size, wchar_t* buffer) {
    // Zero is the failure value for calls that return a length.
    return Make<Call::CurrentFolder>(DWORD{0}, size, buffer);
}
DWORD GetEnvironmentVariable(const wchar_t* name, wchar_t* buffer, DWORD size) {
    return Make<Call::Environment>(DWORD{0}, name, buffer, size);
}
DWORD GetModuleFileName(wchar_t* buffer, DWORD size) {
    return Make<Call::ModulePath>(DWORD{0}, buffer, size);
}
bool GenerateRandom(void* buffer, ULONG count) {
    // The BOOL result is turned into bool here, so callers get true or false.
    return Make<Call::Random>(BOOL{FALSE}, buffer, count) != FALSE;
}
BOOL CreateProcess(const wchar_t* program, wchar_t* commandLine, wchar_t* environment,
                   const wchar_t* folder, STARTUPINFOW* startup, PROCESS_INFORMATION* process) {
    return Make<Call::Spawn>(BOOL{FALSE}, program, commandLine, environment, folder, startup,
                             process);
}
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    // WAIT_FAILED is the failure value for both wait calls.
    return Make<Call::WaitChild>(DWORD{WAIT_FAILED}, object, milliseconds);
}
BOOL GetExitCodeProcess(HANDLE process, DWORD* code) {
    return Make<Call::ExitCode>(BOOL{FALSE}, process, code);
}
BOOL TerminateProcess(HANDLE process, UINT code) {
    return Make<Call::Terminate>(BOOL{FALSE}, process, code);
}
DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds) {
    return Make<Call::WaitIdle>(DWORD{WAIT_FAILED}, process, milliseconds);
}
BOOL WriteConsole(HANDLE console, const wchar_t* text, DWORD count, DWORD* done) {
    return Make<Call::Console>(BOOL{FALSE}, console, text, count, done);
}
DWORD GetConsoleProcessList(DWORD* processes, DWORD count) {
    return Make<Call::ConsoleList>(DWORD{0}, processes, count);
}
BOOL FreeConsole() {
    return Make<Call::LeaveConsole>(BOOL{FALSE});
}
LSTATUS RegOpenKeyEx(HKEY parent, const wchar_t* path, HKEY* key) {
    // The registry reports errors by return value, so a planned error comes back as that status.
    return MakeReturningError<Call::RegistryOpen>(AsStatus, parent, path, key);
}
LSTATUS RegEnumValue(HKEY key, DWORD index, wchar_t* name, DWORD* nameSize, BYTE* data,
                     DWORD* dataSize) {
    return MakeReturningError<Call::RegistryRead>(AsStatus, key, index, name, nameSize, data,
                                                  dataSize);
}
HRESULT SHGetFolderPath(int folder, wchar_t* path) {
    return MakeReturningError<Call::ShellFolder>(AsResult, folder, path);
}

}  // namespace platform::win
