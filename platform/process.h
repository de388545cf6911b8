// Child processes: starting a program with an argument vector (never through a shell),
// asking whether a child has ended, ending a process, and waiting for a descriptor (on
// POSIX systems) or for a child to be ready for input (on Windows). On POSIX systems also
// the program files themselves: finding one on the search path, reading its first bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using ProcessId = int;

// Where a child runs and where its output goes; an empty member keeps this process's own.
struct ChildSetup {
    std::u16string folder;      // the child's current folder
    std::u16string outputFile;  // its standard output: a file, created or emptied
    std::u16string errorFile;   // its standard error, the same way
};

// Starts `program` (a path; the search path is not consulted) with `arguments`, whose
// first entry is the name the program sees as its own. The child gets the current
// folder and the current environment, changed by `environmentChanges`: an entry
// "NAME=value" adds or replaces that variable, an entry "NAME" removes it; `setup` may
// give it another folder and output files. Nothing when the program cannot be started
// (or an output file cannot be made); LastError() tells why.
std::optional<ProcessId> StartProcess(const std::u16string& program,
                                      const std::vector<std::u16string>& arguments,
                                      const std::vector<std::u16string>& environmentChanges,
                                      const ChildSetup& setup = {});

enum class ChildState { Running, Exited, Killed, Failed };

struct ChildStatus {
    ChildState state = ChildState::Failed;
    // The exit code for Exited, the signal number for Killed.
    int code = 0;
};

// Whether a child of this process has ended, without waiting. An ended child is reaped,
// so its end is reported once; asking again fails.
ChildStatus PollChild(ProcessId child);

// Ends a process at once. A child of this process is also reaped. False when there was
// no such process (or `process` names no single process).
bool EndProcess(ProcessId process);

#if defined(_WIN32)
// Waits without a time limit until a child of this process waits for the user's input
// with none pending, as a program with windows does once it has started. False when the
// child has no message loop to be idle in, or ended first; LastError() tells why. The
// child keeps running either way.
bool WaitUntilIdleForInput(ProcessId child);
#else
enum class WaitResult { Readable, TimedOut, Failed };

// Waits at most `milliseconds` until `descriptor` can be read (or its other end is gone).
// An interrupted wait counts as timed out.
WaitResult WaitForReadable(int descriptor, int milliseconds);

// The program `name` as a shell finds a command: the first regular file of that name that
// this process may run, in the folders of PATH in their order, links followed. Folders
// that are not absolute (an empty entry among them) are passed over, so that the current
// folder never supplies a program; so is a folder where the file cannot be examined.
// Nothing when none is found (ENOENT, also without PATH), or for a name that is empty or
// holds a '/' (EINVAL).
std::optional<std::u16string> FindProgramOnPath(std::u16string_view name);

// At most `count` bytes from the start of the file that starting `program` would run,
// links followed as the start follows them; fewer for a shorter file. Nothing when it
// cannot be read or is no regular file; LastError() tells why.
std::optional<std::string> ReadProgramStart(const std::u16string& program, std::size_t count);
#endif

}  // namespace platform
