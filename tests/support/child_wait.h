// Waiting for a child process of a test to end.
#pragma once

#include <chrono>

#include "platform/process.h"

// Waits until `child` ends, at most `limit`, and returns how it ended. A child that is
// still running at the limit is ended and reported as Running.
platform::ChildStatus WaitForChild(platform::ProcessId child, std::chrono::milliseconds limit);
