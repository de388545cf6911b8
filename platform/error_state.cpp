/*
 * Keeps the platform layer's last error per thread, so a failure on one thread never overwrites
 * another thread's reason.
 */
#include "platform/error_state.h"

#include "platform/files.h"

namespace platform {
namespace {
thread_local int gLastError = 0;
}  // namespace

int LastError() {
    return gLastError;
}

void SetLastError(int error) {
    gLastError = error;
}

namespace detail {

bool Fail(int error) {
    gLastError = error;
    return false;
}

}  // namespace detail
}  // namespace platform
