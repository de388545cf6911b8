/*
 * Opens each program's window through StartGui, which reports a missing or unusable display
 * itself; the lambda, which captures by reference, runs only once Qt's application object exists
 * and reads the program folder then.
 */
#include "programs/WindowEntry.h"

#include "programs/WindowStartup.h"
#include "shell/Startup.h"

namespace programs {

int OpenSalvaneWindow(int& argc, char** argv, const shell::SalvaneCommandLine& commandLine,
                      std::u16string_view consoleUsage) {
    return StartGui(argc, argv, consoleUsage,
                    [&] { return RunSalvaneGui(commandLine, shell::GetProgramFolder()); });
}

int OpenVermutaWindow(int& argc, char** argv, const std::u16string& project,
                      std::u16string_view consoleUsage) {
    return StartGui(argc, argv, consoleUsage,
                    [&] { return RunVermutaGui(shell::GetProgramFolder(), project); });
}

}  // namespace programs
