#include "programs/WindowEntry.h"

#include "programs/WindowsStartup.h"
#include "shell/Startup.h"

namespace programs {

int OpenSalvaneWindow(int& argc, char** argv, const shell::CXeCommandLineInfo& commandLine,
                      std::u16string_view consoleUsage) {
    return StartWindows(argc, argv, consoleUsage,
                        [&] { return RunSalvaneWindows(commandLine, shell::GetProgramFolder()); });
}

int OpenVermutaWindow(int& argc, char** argv, std::u16string_view consoleUsage) {
    return StartWindows(argc, argv, consoleUsage,
                        [] { return RunVermutaWindows(shell::GetProgramFolder()); });
}

}  // namespace programs
