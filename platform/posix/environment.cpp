/*
 * Provides process-wide services on POSIX: environment variables, program arguments, the current
 * folder, the executable path, random bytes, writes to standard output and error, stop signals and
 * the locale. Names and values pass through ToNative and FromNative, so bytes that are not UTF-8
 * survive a round trip. CatchStopSignals installs a handler for SIGINT and SIGTERM that only sets
 * a flag, which StopSignalled then reads.
 */
#include "platform/environment.h"

#include <signal.h>
#include <unistd.h>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>

#include <vector>

#include "platform/native_text.h"
#include "platform/posix/posix_detail.h"
#include "platform/posix/syscalls.h"

namespace platform {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = sys::Write(fd, bytes.data(), bytes.size());
        // A write of zero bytes is taken as EIO so the loop cannot spin forever; a short write
        // just continues with the rest.
        if (put <= 0) {
            return put == 0 ? detail::Fail(EIO) : detail::FailErrno();
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

}  // namespace

std::optional<std::u16string> GetEnvironmentVariable(std::u16string_view name) {
    std::string native;
    // A name that cannot be converted reads as unset, and no error is stored.
    if (!ToNative(name, native)) {
        return std::nullopt;
    }
    const char* value = sys::Getenv(native.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return FromNative(value);
}

bool SetEnvironmentVariable(std::u16string_view name, const std::optional<std::u16string>& value) {
    std::string nativeName;
    std::string nativeValue;
    if (!ToNative(name, nativeName) || (value && !ToNative(*value, nativeValue))) {
        return detail::Fail(EILSEQ);
    }
    // An empty optional unsets the variable; setenv's last argument 1 overwrites an existing
    // value.
    const int result = value ? ::setenv(nativeName.c_str(), nativeValue.c_str(), 1)
                             : ::unsetenv(nativeName.c_str());
    return result == 0 || detail::FailErrno();
}

std::vector<std::u16string> GetProgramArguments(int argc, const char* const* argv) {
    std::vector<std::u16string> arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(FromNative(argv[i]));
    }
    return arguments;
}

std::optional<std::u16string> GetCurrentFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        if (sys::Getcwd(buffer.data(), buffer.size()) != nullptr) {
            return FromNative(buffer.data());
        }
        // Buffer sizes double from 4096 up to 1 MiB, nine sizes in all; only ERANGE, meaning too
        // small, leads to another try.
        if (errno != ERANGE || buffer.size() >= (1u << 20)) {
            detail::FailErrno();
            return std::nullopt;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<std::u16string> GetModulePath() {
    std::vector<char> buffer(4096);
    const ssize_t length = sys::Readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink adds no terminator and truncates without notice, so a result that fills the buffer
    // is treated as too long; the longest path accepted is 4095 bytes.
    if (length < 0 || static_cast<std::size_t>(length) >= buffer.size()) {
        detail::Fail(length < 0 ? errno : ENAMETOOLONG);
        return std::nullopt;
    }
    return FromNative(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
}

bool GetRandomBytes(void* buffer, std::size_t count) {
    auto* bytes = static_cast<char*>(buffer);
    for (std::size_t done = 0; done < count;) {
        // getrandom may return fewer bytes than asked, so it is called until the whole count is
        // filled.
        const ssize_t got = sys::Getrandom(bytes + done, count - done, 0);
        if (got <= 0) {
            return got == 0 ? detail::Fail(EIO) : detail::FailErrno();
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool WriteStandardOutput(std::string_view bytes) {
    return WriteAll(STDOUT_FILENO, bytes);
}

bool WriteStandardError(std::string_view bytes) {
    return WriteAll(STDERR_FILENO, bytes);
}

namespace {
volatile std::sig_atomic_t gStopSignalled = 0;

// Only sets the flag; stopping happens wherever StopSignalled is checked.
extern "C" void NoteStopSignal(int) {
    gStopSignalled = 1;
}
}  // namespace

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

bool StopSignalled() {
    return gStopSignalled != 0;
}

void StopSignalsDone() {}

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

bool SetProcessLocale(const std::string& name) {
    return std::setlocale(LC_ALL, name.c_str()) != nullptr;
}

}  // namespace platform
