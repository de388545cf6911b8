/*
 * Gives the test process a fresh console of its own and counts the processes attached to it.
 */
#include "platform/testing/console.h"

#include "platform/win32/windows_api.h"

namespace platform::testing {

bool OpenOwnConsole() {
    ::FreeConsole();
    return ::AllocConsole() != FALSE;
}

unsigned ConsoleProcessCount() {
    DWORD processes[8] = {};
    return ::GetConsoleProcessList(processes, 8);
}

}  // namespace platform::testing
