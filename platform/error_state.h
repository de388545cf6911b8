// The last error of the platform layer (internal).
#pragma once

namespace platform::detail {

// Stores `error` (an errno value) as the last error and returns false.
bool Fail(int error);

}  // namespace platform::detail
