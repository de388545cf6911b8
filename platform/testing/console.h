// A console of the test's own, as Windows gives one to a console program started from
// Explorer, and a count of the processes that share it.
#pragma once

#ifdef _WIN32

namespace platform::testing {

// Leaves whatever console the process has (Wine gives a program started from a terminal
// one it cannot list) and opens a new one for this process alone. False when it cannot.
bool OpenOwnConsole();
// How many processes share this process's console; 0 when it has none.
unsigned ConsoleProcessCount();

}  // namespace platform::testing

#endif
