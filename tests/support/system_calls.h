// The platform layer's table of the system the tests are built for: platform::sys::Table,
// its entries and QUORVEL_SYSTEM_CALLS, the same names on both systems.
#pragma once

#if defined(_WIN32)
#include "platform/win32/syscalls.h"
#else
#include "platform/posix/syscalls.h"
#endif
