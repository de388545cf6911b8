// salvane --console [--desktop] P: recovers the project P as the automatic (desktop)
// start does, logging to the standard output. Exit status 0 on success, 1 on failure,
// 2 for a usage or start-up error.
#include "programs/SalvaneConsole.h"
#include "shell/ConsoleMode.h"
#include "shell/Startup.h"
#include "storage/MessageNumbers.h"
#include "storage/XeException.h"

int main(int argc, char** argv) {
    const shell::ConsoleArguments arguments = shell::ParseConsoleArguments(argc, argv, true);
    if (!arguments.valid || !arguments.console) {
        shell::WriteConsoleError(u"usage: salvane --console [--desktop] PROJECT.mdpj");
        return shell::kExitUsage;
    }
    if (!shell::StartConsoleRun(shell::kSalvaneLibraryName)) {
        return shell::kExitUsage;
    }
    programs::SalvaneConsole console;
    try {
        return console.Run(arguments.path, arguments.desktop);
    } catch (const storage::XeMissingTextError& error) {
        console.AppendLogMessage(storage::msg::kRunFailed);
        shell::WriteConsoleError(error.Text());
        return shell::kExitFailed;
    }
}
