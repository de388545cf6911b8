#include "platform/environment.h"

#include <atomic>
#include <cerrno>
#include <clocale>
#include <vector>

#include "platform/native_text.h"
#include "platform/win32/syscalls.h"
#include "platform/win32/win32_detail.h"

namespace platform {
namespace {

// Reads a text of unknown length through a call that reports the size it needs.
template <typename Call>
std::optional<std::u16string> ReadGrowing(Call call) {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length = call(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0 && ::GetLastError() != ERROR_SUCCESS) {
            detail::FailLastError();
            return std::nullopt;
        }
        if (length < buffer.size()) {
            return detail::FromWide(std::wstring_view(buffer.data(), length));
        }
        if (buffer.size() >= (1u << 20)) {
            detail::Fail(ENAMETOOLONG);
            return std::nullopt;
        }
        // Some calls report the size they need, others fill the buffer and cut the text.
        buffer.resize(std::max<std::size_t>(length + 1, buffer.size() * 2));
    }
}

bool WriteAll(DWORD stream, std::string_view bytes) {
    const HANDLE handle = ::GetStdHandle(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return detail::Fail(EBADF);
    }
    DWORD consoleMode = 0;
    if (::GetConsoleMode(handle, &consoleMode)) {
        // A console shows UTF-16; a pipe or a file gets the UTF-8 bytes as they are.
        std::u16string text;
        FromUtf8(bytes, text);
        std::wstring wide(text.begin(), text.end());
        for (std::size_t done = 0; done < wide.size();) {
            DWORD put = 0;
            const auto count = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
            if (!win::WriteConsole(handle, wide.data() + done, count, &put) || put == 0) {
                return detail::FailLastError();
            }
            done += put;
        }
        return true;
    }
    while (!bytes.empty()) {
        DWORD put = 0;
        const auto count = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        if (!win::WriteFile(handle, bytes.data(), count, &put)) {
            return detail::FailLastError();
        }
        if (put == 0) {
            return detail::Fail(EIO);
        }
        bytes.remove_prefix(put);
    }
    return true;
}

}  // namespace

std::optional<std::u16string> GetEnvironmentVariable(std::u16string_view name) {
    std::wstring wide;
    if (!detail::Wide(name, wide)) {
        return std::nullopt;
    }
    std::optional<std::u16string> value = ReadGrowing([&](wchar_t* buffer, DWORD size) {
        return win::GetEnvironmentVariable(wide.c_str(), buffer, size);
    });
    return value;
}

bool SetEnvironmentVariable(std::u16string_view name, const std::optional<std::u16string>& value) {
    std::wstring wideName;
    std::wstring wideValue;
    if (!detail::Wide(name, wideName) || (value && !detail::Wide(*value, wideValue))) {
        return detail::Fail(EILSEQ);
    }
    // The process's block, which GetEnvironmentVariableW reads and children inherit.
    return ::SetEnvironmentVariableW(wideName.c_str(), value ? wideValue.c_str() : nullptr) ||
           detail::FailLastError();
}

std::vector<std::u16string> GetProgramArguments(int argc, const char* const* argv) {
    std::vector<std::u16string> arguments;
    int count = 0;
    if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) {
            arguments.push_back(detail::FromWide(wide[i]));
        }
        ::LocalFree(wide);
        return arguments;
    }
    // Without the system's split, the C runtime's is the next best.
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(FromNative(argv[i]));
    }
    return arguments;
}

std::optional<std::u16string> GetCurrentFolder() {
    return ReadGrowing(
        [](wchar_t* buffer, DWORD size) { return win::GetCurrentDirectory(size, buffer); });
}

std::optional<std::u16string> GetModulePath() {
    return ReadGrowing(
        [](wchar_t* buffer, DWORD size) { return win::GetModuleFileName(buffer, size); });
}

bool GetRandomBytes(void* buffer, std::size_t count) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    for (std::size_t done = 0; done < count;) {
        const auto chunk = static_cast<ULONG>(std::min<std::size_t>(count - done, 1u << 20));
        if (!win::GenerateRandom(bytes + done, chunk)) {
            return detail::FailLastError();
        }
        done += chunk;
    }
    return true;
}

bool WriteStandardOutput(std::string_view bytes) {
    return WriteAll(STD_OUTPUT_HANDLE, bytes);
}

bool WriteStandardError(std::string_view bytes) {
    return WriteAll(STD_ERROR_HANDLE, bytes);
}

namespace {
std::atomic<bool> gStopSignalled{false};
std::atomic<bool> gStopDone{false};

BOOL WINAPI NoteStopEvent(DWORD event) {
    gStopSignalled = true;
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // Windows ends the process once this returns: the run is given the few seconds
        // that Windows allows to stop where it safely can.
        for (int waited = 0; waited < 450 && !gStopDone; ++waited) {
            ::Sleep(10);
        }
    }
    return TRUE;
}
}  // namespace

void CatchStopSignals() {
    ::SetConsoleCtrlHandler(NoteStopEvent, TRUE);
}

bool StopSignalled() {
    return gStopSignalled;
}

void StopSignalsDone() {
    gStopDone = true;
}

bool StandardErrorIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

bool SetProcessLocale(const std::string& name) {
    if (std::setlocale(LC_ALL, name.c_str()) != nullptr) {
        return true;
    }
    // "de_DE.UTF-8" is known to the C runtime of Windows as "de-DE".
    std::string windowsName = name.substr(0, name.find('.'));
    for (char& c : windowsName) {
        c = c == '_' ? '-' : c;
    }
    return std::setlocale(LC_ALL, windowsName.c_str()) != nullptr;
}

bool LeaveOwnConsole() {
    // Two places are enough to tell "this program alone" from "shared".
    DWORD processes[2] = {};
    const DWORD attached = win::GetConsoleProcessList(processes, 2);
    if (attached == 0) {
        // A program without a console has nothing to leave.
        return ::GetLastError() == ERROR_INVALID_HANDLE || detail::FailLastError();
    }
    if (attached > 1) {
        return true;
    }
    return win::FreeConsole() || detail::FailLastError();
}

}  // namespace platform
