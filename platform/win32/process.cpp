#include "platform/process.h"

#include <cerrno>
#include <map>
#include <mutex>

#include "platform/win32/syscalls.h"
#include "platform/win32/win32_detail.h"

namespace platform {
namespace {

// The handles of the children started here, by process id: Windows asks a child's end
// of its handle, and the handle keeps the id from being given to another process.
std::mutex gChildrenLock;
std::map<ProcessId, HANDLE> gChildren;

// One argument as CommandLineToArgvW and the C runtime read it back: quoted when it
// holds a blank or a quote or is empty, a quote escaped, and the backslashes before a
// quote (or before the closing quote) doubled.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

bool SameName(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

std::wstring_view NameOf(std::wstring_view entry) {
    // A name may begin with '=' (the drive folders "=C:=..."); its own '=' comes after.
    return entry.substr(0, entry.find(L'=', 1));
}

// The own environment block with the changes applied; names are compared without
// regard to case, as Windows does. A changed variable moves to the end.
std::wstring ChangedEnvironment(const std::vector<std::wstring>& changes) {
    std::wstring block;
    if (wchar_t* own = ::GetEnvironmentStringsW()) {
        for (const wchar_t* entry = own; *entry != L'\0';) {
            const std::wstring_view current(entry);
            bool changed = false;
            for (const std::wstring& change : changes) {
                changed = changed || SameName(NameOf(change), NameOf(current));
            }
            if (!changed) {
                block.append(current);
                block += L'\0';
            }
            entry += current.size() + 1;
        }
        ::FreeEnvironmentStringsW(own);
    }
    for (const std::wstring& change : changes) {
        if (change.find(L'=', 1) != std::wstring::npos) {
            block += change;
            block += L'\0';
        }
    }
    block += L'\0';
    return block;
}

// An output file that a child inherits as its standard output or error; closed here
// once the child has its own copy.
class InheritedOutput {
  public:
    InheritedOutput() = default;
    ~InheritedOutput() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle_);
        }
    }
    InheritedOutput(const InheritedOutput&) = delete;
    InheritedOutput& operator=(const InheritedOutput&) = delete;

    // Creates or empties the file; an empty path gives this process's own stream.
    bool Open(const std::u16string& path, DWORD ownStream) {
        if (path.empty()) {
            own_ = ::GetStdHandle(ownStream);
            return true;
        }
        std::wstring wide;
        if (!detail::WidePath(path, wide)) {
            return false;
        }
        handle_ = win::CreateFile(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
        if (handle_ == INVALID_HANDLE_VALUE ||
            !::SetHandleInformation(handle_, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
            return detail::FailLastError();
        }
        return true;
    }
    HANDLE Get() const { return handle_ != INVALID_HANDLE_VALUE ? handle_ : own_; }

  private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    HANDLE own_ = nullptr;
};

}  // namespace

std::optional<ProcessId> StartProcess(const std::u16string& program,
                                      const std::vector<std::u16string>& arguments,
                                      const std::vector<std::u16string>& environmentChanges,
                                      const ChildSetup& setup) {
    std::wstring wideProgram;
    std::wstring commandLine;
    std::vector<std::wstring> changes;
    bool convertible = detail::Wide(program, wideProgram);
    for (const std::u16string& argument : arguments) {
        std::wstring wide;
        convertible = convertible && detail::Wide(argument, wide);
        if (&argument != &arguments.front()) {
            commandLine += L' ';
        }
        AppendQuoted(commandLine, wide);
    }
    for (const std::u16string& change : environmentChanges) {
        std::wstring wide;
        convertible = convertible && detail::Wide(change, wide);
        changes.push_back(std::move(wide));
    }
    if (!convertible) {
        detail::Fail(EILSEQ);
        return std::nullopt;
    }
    if (arguments.empty()) {
        detail::Fail(EINVAL);
        return std::nullopt;
    }
    std::wstring folder;
    if (!setup.folder.empty() && !detail::WidePath(setup.folder, folder)) {
        return std::nullopt;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    InheritedOutput output;
    InheritedOutput error;
    if (!setup.outputFile.empty() || !setup.errorFile.empty()) {
        if (!output.Open(setup.outputFile, STD_OUTPUT_HANDLE) ||
            !error.Open(setup.errorFile, STD_ERROR_HANDLE)) {
            return std::nullopt;
        }
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = output.Get();
        startup.hStdError = error.Get();
    }
    std::wstring environment = ChangedEnvironment(changes);
    PROCESS_INFORMATION process{};
    if (!win::CreateProcess(wideProgram.c_str(), commandLine.data(), environment.data(),
                            folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
        detail::FailLastError();
        return std::nullopt;
    }
    ::CloseHandle(process.hThread);
    const auto id = static_cast<ProcessId>(process.dwProcessId);
    const std::lock_guard<std::mutex> lock(gChildrenLock);
    gChildren[id] = process.hProcess;
    return id;
}

ChildStatus PollChild(ProcessId child) {
    HANDLE handle = nullptr;
    {
        const std::lock_guard<std::mutex> lock(gChildrenLock);
        const auto found = gChildren.find(child);
        if (found == gChildren.end()) {
            detail::Fail(ECHILD);
            return {ChildState::Failed, 0};
        }
        handle = found->second;
    }
    const DWORD waited = win::WaitForSingleObject(handle, 0);
    if (waited == WAIT_TIMEOUT) {
        return {ChildState::Running, 0};
    }
    DWORD code = 0;
    if (waited != WAIT_OBJECT_0 || !win::GetExitCodeProcess(handle, &code)) {
        detail::FailLastError();
        return {ChildState::Failed, 0};
    }
    {
        const std::lock_guard<std::mutex> lock(gChildrenLock);
        gChildren.erase(child);
    }
    ::CloseHandle(handle);
    // Windows has no signals: a process that was ended reports the code it was given.
    return {ChildState::Exited, static_cast<int>(code)};
}

bool WaitUntilIdleForInput(ProcessId child) {
    HANDLE handle = nullptr;
    {
        const std::lock_guard<std::mutex> lock(gChildrenLock);
        const auto found = gChildren.find(child);
        if (found == gChildren.end()) {
            return detail::Fail(ECHILD);
        }
        handle = found->second;
    }
    const DWORD waited = win::WaitForInputIdle(handle, INFINITE);
    if (waited == 0) {
        return true;
    }
    // A child without a message loop fails the wait without an error of its own.
    return waited == WAIT_FAILED && ::GetLastError() != ERROR_SUCCESS ? detail::FailLastError()
                                                                      : detail::Fail(ECHILD);
}

bool EndProcess(ProcessId process) {
    if (process <= 0) {
        return detail::Fail(EINVAL);
    }
    HANDLE handle = nullptr;
    bool ours = false;
    {
        const std::lock_guard<std::mutex> lock(gChildrenLock);
        const auto found = gChildren.find(process);
        if (found != gChildren.end()) {
            handle = found->second;
            ours = true;
            gChildren.erase(found);
        }
    }
    if (!ours) {
        handle = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(process));
        if (handle == nullptr) {
            return detail::Fail(ESRCH);
        }
    }
    const bool ended = win::TerminateProcess(handle, 1) || detail::FailLastError();
    if (ended) {
        win::WaitForSingleObject(handle, INFINITE);
    }
    ::CloseHandle(handle);
    return ended;
}

}  // namespace platform
