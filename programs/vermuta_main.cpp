// vermuta --console P: converts the project P as the convert button does, logging to
// the standard output. Exit status 0 on success, 1 on failure, 2 for a usage or
// start-up error.
#include "programs/VermutaConsole.h"
#include "shell/ConsoleMode.h"
#include "shell/Startup.h"

int main(int argc, char** argv) {
    const ConsoleArguments arguments = ParseConsoleArguments(argc, argv, false);
    if (!arguments.valid || !arguments.console) {
        WriteConsoleError(u"usage: vermuta --console PROJECT.mdpj");
        return kExitUsage;
    }
    if (!StartConsoleRun(kVermutaLibraryName)) {
        return kExitUsage;
    }
    VermutaConsole console;
    return console.Run(arguments.path);
}
