// Virus scanners, the search indexer and sync clients open files for a moment, and an
// open, a rename or a delete meets such a hold as a sharing violation or as access
// denied. Such a call is tried again with short, growing waits, about two seconds in all,
// before its failure counts; a hold that lasts longer fails as it always did. Every try is
// a call of its own through the call hook. Internal to platform/.
#pragma once

#include <functional>

#include "platform/win32/windows_api.h"

namespace platform::win {

// Makes `call` (true when it succeeded, else the reason is the last error) until it
// succeeds, fails for another reason than a hold of `path`, or the waits are spent; the
// last error is that of its last try.
bool RetryWhileHeld(const wchar_t* path, const std::function<bool()>& call);

}  // namespace platform::win
