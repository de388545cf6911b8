// Shared helpers of the platform layer (internal).
#pragma once

#include <sys/stat.h>

namespace platform::detail {

// Stores `error` as the last error and returns false.
bool Fail(int error);
// Stores errno as the last error and returns false.
bool FailErrno();
// The read-only attribute: a mode without any write bit.
inline bool IsReadOnlyMode(mode_t mode) {
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace platform::detail
