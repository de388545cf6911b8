// Shared helpers of the POSIX platform layer (internal).
#pragma once

#include <sys/stat.h>

#include <cerrno>

#include "platform/error_state.h"
#include "platform/files.h"

namespace platform::detail {

// Stores errno as the last error and returns false.
inline bool FailErrno() {
    return Fail(errno);
}

// The read-only attribute: a mode without any write bit.
inline bool IsReadOnlyMode(mode_t mode) {
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// The descriptor that a handle holds.
inline int Descriptor(Handle handle) {
    return static_cast<int>(handle);
}

}  // namespace platform::detail
