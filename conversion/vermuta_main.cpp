// vermuta --console P: converts the project P as the convert button does, logging to
// the standard output. Exit status 0 on success, 1 on failure, 2 for a usage or
// start-up error.
#include "conversion/VermutaConsole.h"
#include "platform/native_text.h"
#include "shell/ConsoleMode.h"
#include "shell/Startup.h"

int main(int argc, char** argv) {
    const ConsoleArguments arguments = ParseConsoleArguments(argc, argv, false);
    if (!arguments.valid || !arguments.console) {
        WriteConsoleError(u"usage: vermuta --console PROJECT.mdpj");
        return kExitUsage;
    }
    const StartupResult startup = LoadLanguage(kVermutaLibraryName);
    if (!startup.Ready()) {
        std::u16string detail;
        platform::FromUtf8(startup.detail, detail);
        WriteConsoleError(startup.message);
        WriteConsoleError(detail);
        return kExitUsage;
    }
    VermutaConsole console;
    return console.Run(arguments.path);
}
