/*
 * Forks children for tests, optionally dropping root to the nobody account before the work runs,
 * and sends SIGINT to a process. The privilege drop is built on RunInChildProcess.
 */
#include "platform/testing/child.h"

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

namespace platform::testing {

int RunInChildProcess(const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        work();
        ::_exit(0);  // no destructor of the parent's objects runs twice
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunAsUnprivilegedChild(const std::function<int()>& work) {
    return RunInChildProcess([&] {
        constexpr uid_t kNobody = 65534;
        // Groups are cleared and setgid comes before setuid, because after setuid the process can
        // no longer change them. A failed drop ends the child with status 100.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            ::_exit(100);
        }
        ::_exit(work());
    });
}

bool InterruptProcess(int process) {
    return ::kill(process, SIGINT) == 0;
}

}  // namespace platform::testing
