/*
 * Runs a function in a forked child and waits for it, retrying waitpid after signal interruptions,
 * to return the child's exit status or -1.
 */
#include "platform/testing/child.h"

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

}  // namespace platform::testing
