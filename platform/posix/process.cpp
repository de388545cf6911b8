/*
 * Starts programs through posix_spawn and tracks, ends and waits on them, recording each failure
 * through detail::Fail. StartProcess first converts every UTF-16 input to the system encoding,
 * then merges the environment changes into this process's environment. It then builds
 * null-terminated pointer arrays that point into those string vectors, so the vectors must stay
 * unchanged until the spawn returns. SpawnActions collects the output redirections and folder
 * change the child performs before the program runs. PollChild and EndProcess reap children with
 * waitpid, and WaitForReadable wraps a single poll.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

#include <algorithm>
#include <list>
#include <string_view>

#include "platform/native_text.h"
#include "platform/posix/posix_detail.h"
#include "platform/posix/syscalls.h"

namespace platform {
namespace {

// The text before the first '='; with no '=' find gives npos and the whole entry is kept, so
// "PATH=/bin" and "PATH" both yield "PATH".
std::string_view NameOf(std::string_view entry) {
    return entry.substr(0, entry.find('='));
}

bool ToNativeList(const std::vector<std::u16string>& texts, std::vector<std::string>& natives) {
    // On a failed conversion the entries converted so far stay in `natives`; callers only look at
    // the result.
    natives.clear();
    for (const std::u16string& text : texts) {
        std::string native;
        if (!ToNative(text, native)) {
            return false;
        }
        natives.push_back(std::move(native));
    }
    return true;
}

// The own environment with the changes applied; a changed variable moves to the end.
std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> merged;
    // environ may be null, which leaves nothing to copy; every variable whose name matches any
    // change is dropped here.
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view current(*entry);
        const bool changed = std::any_of(changes.begin(), changes.end(), [&](const auto& change) {
            return NameOf(change) == NameOf(current);
        });
        if (!changed) {
            merged.emplace_back(current);
        }
    }
    // Only changes holding '=' are added back, so a bare name acts as a removal: with "A=1", "B=2"
    // and changes "A=3", "B", the result is just "A=3".
    for (const std::string& change : changes) {
        if (change.find('=') != std::string::npos) {
            merged.push_back(change);
        }
    }
    return merged;
}

// The zero-terminated pointer array that the exec family expects.
std::vector<char*> PointersTo(std::vector<std::string>& strings) {
    // Takes the strings by non-const reference because exec needs char*; the pointers stay valid
    // only while `strings` is neither resized nor destroyed.
    std::vector<char*> pointers;
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// The spawn's file actions: the child's folder and output files.
class SpawnActions {
  public:
    SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    // False when a path cannot be written in the system's encoding.
    bool Prepare(const ChildSetup& setup) {
        // The actions run in the order added, so relative output paths are opened against this
        // process's folder before the child changes to `setup.folder`.
        return Open(STDOUT_FILENO, setup.outputFile) && Open(STDERR_FILENO, setup.errorFile) &&
               ChangeFolder(setup.folder);
    }
    const posix_spawn_file_actions_t* Get() const { return &actions_; }

  private:
    bool Open(int descriptor, const std::u16string& path) {
        if (path.empty()) {
            return true;
        }
        // The string is placed in the list before conversion; list elements never move, so the
        // c_str given to the actions stays valid as more paths are added.
        paths_.emplace_back();
        // O_TRUNC empties an existing file, and the 0666 mode is still reduced by the umask.
        return ToNative(path, paths_.back()) &&
               ::posix_spawn_file_actions_addopen(&actions_, descriptor, paths_.back().c_str(),
                                                  O_WRONLY | O_CREAT | O_TRUNC, 0666) == 0;
    }
    bool ChangeFolder(const std::u16string& folder) {
        if (folder.empty()) {
            return true;
        }
        paths_.emplace_back();
        // The _np call is a non-portable extension that adds a chdir step to the actions.
        return ToNative(folder, paths_.back()) &&
               ::posix_spawn_file_actions_addchdir_np(&actions_, paths_.back().c_str()) == 0;
    }

    posix_spawn_file_actions_t actions_;
    // The actions keep pointers to the paths until the spawn.
    std::list<std::string> paths_;
};

}  // namespace

std::optional<ProcessId> StartProcess(const std::u16string& program,
                                      const std::vector<std::u16string>& arguments,
                                      const std::vector<std::u16string>& environmentChanges,
                                      const ChildSetup& setup) {
    std::string nativeProgram;
    std::vector<std::string> nativeArguments;
    std::vector<std::string> nativeChanges;
    // Made before the checks so its destructor frees the actions on every early return.
    SpawnActions actions;
    if (!ToNative(program, nativeProgram) || !ToNativeList(arguments, nativeArguments) ||
        !ToNativeList(environmentChanges, nativeChanges) || !actions.Prepare(setup)) {
        // A failure in any of these four steps is recorded as EILSEQ.
        detail::Fail(EILSEQ);
        return std::nullopt;
    }
    // With no arguments there would be no argv[0] for the program.
    if (nativeArguments.empty()) {
        detail::Fail(EINVAL);
        return std::nullopt;
    }
    // The pointer arrays are built only after every string vector is final, so no later growth can
    // move the strings they point into.
    std::vector<std::string> environment = ChangedEnvironment(nativeChanges);
    std::vector<char*> argumentPointers = PointersTo(nativeArguments);
    std::vector<char*> environmentPointers = PointersTo(environment);
    pid_t child = 0;
    // Null attributes mean default spawn settings; sys::Spawn returns the error number rather than
    // setting errno.
    const int error = sys::Spawn(&child, nativeProgram.c_str(), actions.Get(), nullptr,
                                 argumentPointers.data(), environmentPointers.data());
    if (error != 0) {
        detail::Fail(error);
        return std::nullopt;
    }
    return child;
}

ChildStatus PollChild(ProcessId child) {
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child has not yet ended.
    const pid_t ended = sys::Waitpid(child, &status, WNOHANG);
    if (ended == 0) {
        return {ChildState::Running, 0};
    }
    if (ended == child) {
        if (WIFEXITED(status)) {
            return {ChildState::Exited, WEXITSTATUS(status)};
        }
        if (WIFSIGNALED(status)) {
            return {ChildState::Killed, WTERMSIG(status)};
        }
        // A status that is neither an exit nor a signal is reported as still running.
        return {ChildState::Running, 0};
    }
    // A negative result keeps waitpid's own errno, such as ECHILD for a child already reaped; any
    // other returned pid is recorded as ECHILD.
    detail::Fail(ended < 0 ? errno : ECHILD);
    return {ChildState::Failed, 0};
}

bool EndProcess(ProcessId process) {
    // 0 and negative numbers name whole process groups, or every process.
    if (process <= 0) {
        return detail::Fail(EINVAL);
    }
    // SIGKILL cannot be caught or ignored, so the process gets no chance to clean up.
    if (sys::Kill(process, SIGKILL) != 0) {
        return detail::FailErrno();
    }
    // Reaps our own child; for any other process the wait fails at once (ECHILD).
    int status = 0;
    // The result is ignored: once the signal is sent, EndProcess reports success.
    sys::Waitpid(process, &status, 0);
    return true;
}

WaitResult WaitForReadable(int descriptor, int milliseconds) {
    if (descriptor < 0) {
        detail::Fail(EBADF);
        return WaitResult::Failed;
    }
    // revents starts at 0 and is filled in by poll.
    pollfd entry{descriptor, POLLIN, 0};
    const int ready = sys::Poll(&entry, 1, milliseconds);
    // A result of 0 means the time ran out; a negative `milliseconds` makes poll wait without a
    // limit.
    if (ready == 0 || (ready < 0 && errno == EINTR)) {
        return WaitResult::TimedOut;
    }
    if (ready < 0) {
        detail::FailErrno();
        return WaitResult::Failed;
    }
    // A descriptor that is not open makes poll succeed with POLLNVAL set. POLLHUP and POLLERR fall
    // through to Readable, which covers a closed other end.
    if ((entry.revents & POLLNVAL) != 0) {
        detail::Fail(EBADF);
        return WaitResult::Failed;
    }
    return WaitResult::Readable;
}

}  // namespace platform
