// A header that only the source which this "build" does not compile includes: left to the
// build that compiles it too.
#pragma once

#include <windows.h>
