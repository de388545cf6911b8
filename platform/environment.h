// Process environment: variables, current folder, own path, randomness, output streams.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The value of an environment variable; nothing when it is not set.
std::optional<std::u16string> GetEnvironmentVariable(std::u16string_view name);
// The same, where a variable set to the empty text counts as not set.
std::optional<std::u16string> GetNonEmptyEnvironmentVariable(std::u16string_view name);
// Sets a variable of this process's environment, which the processes it starts inherit;
// without a value, removes it. For tests and tools: it passes no fault plan.
bool SetEnvironmentVariable(std::u16string_view name, const std::optional<std::u16string>& value);
// The arguments the program was started with, its own name first: on Windows the UTF-16
// command line as the C runtime splits it (`argv` holds it in the ANSI code page there);
// elsewhere the text of `argv`'s bytes.
std::vector<std::u16string> GetProgramArguments(int argc, const char* const* argv);
// The current folder; nothing when it cannot be read.
std::optional<std::u16string> GetCurrentFolder();
// The full path of the running program; nothing when it cannot be read.
std::optional<std::u16string> GetModulePath();
// Fills `buffer` with bytes from the kernel's random source.
bool GetRandomBytes(void* buffer, std::size_t count);
// Writes bytes to the standard output or error stream; false when not all were written.
bool WriteStandardOutput(std::string_view bytes);
bool WriteStandardError(std::string_view bytes);
// From now on, the requests to stop that a console program gets (SIGINT and SIGTERM; on
// Windows Ctrl+C, Ctrl+Break and the closing of the console) no longer end the process:
// they are noted, for StopSignalled() to tell, so that a run can stop where it safely can.
void CatchStopSignals();
bool StopSignalled();
// Says that the work a stop request waits for has ended (Windows: the console's closing
// waits for it a few seconds before the process is ended).
void StopSignalsDone();

// Whether the standard error stream is a terminal (a console on Windows), which a line can
// be written over; false for a pipe or a file.
bool StandardErrorIsTerminal();
// Sets the C library's locale for every category; false when the name is not known.
bool SetProcessLocale(const std::string& name);
#if defined(_WIN32)
// Lets go of a console that Windows opened for this program alone, as it does for a console
// program started from Explorer, so that no console window stands beside the program's
// windows. A console shared with the prompt that started the program stays. False when
// the console could not be examined or left; LastError() tells why.
bool LeaveOwnConsole();
#endif

}  // namespace platform
