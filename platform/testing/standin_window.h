// What a stand-in for a program with windows needs in the tests of a launcher: the
// command line it was given as the system passed it, and a message loop that makes it
// wait for input as such a program does.
#pragma once

#ifdef _WIN32

#include <string>

namespace platform::testing {

// The whole command line of this process, unsplit.
std::u16string RawCommandLine();

// Creates a hidden window and handles its messages for `milliseconds`, waiting for
// input in between; then returns.
void RunMessageLoop(unsigned milliseconds);

}  // namespace platform::testing

#endif
