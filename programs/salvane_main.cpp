// salvane --console [--desktop] P: recovers the project P as the automatic (desktop)
// start does, logging to the standard output. Exit status 0 on success, 1 on failure,
// 2 for a usage or start-up error.
#include "programs/SalvaneConsole.h"
#include "shell/ConsoleMode.h"
#include "shell/Startup.h"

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
    return console.Run(arguments.path, arguments.desktop);
}
