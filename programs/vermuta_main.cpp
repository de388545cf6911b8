// vermuta --console P: converts the project P as the convert button does, logging to
// the standard output. Exit status 0 on success, 1 on failure, 2 for a usage or
// start-up error.
#include "programs/VermutaConsole.h"
#include "shell/ConsoleMode.h"
#include "shell/Startup.h"

int main(int argc, char** argv) {
    const shell::ConsoleArguments arguments = shell::ParseConsoleArguments(argc, argv, false);
    if (!arguments.valid || !arguments.console) {
        shell::WriteConsoleError(u"usage: vermuta --console PROJECT.mdpj");
        return shell::kExitUsage;
    }
    if (!shell::StartConsoleRun(shell::kVermutaLibraryName)) {
        return shell::kExitUsage;
    }
    programs::VermutaConsole console;
    return console.Run(arguments.path);
}
