// The window entry of a build without windows (one made without Qt 6).
#include <string>

#include "programs/WindowEntry.h"
#include "shell/ConsoleMode.h"

namespace programs {
namespace {

int SayNoWindow(std::u16string_view consoleUsage) {
    shell::WriteConsoleError(u"The window cannot be shown: this build of the program has none.");
    shell::WriteConsoleError(u"To run without a window: " + std::u16string(consoleUsage));
    return shell::kExitUsage;
}

}  // namespace

int OpenSalvaneWindow(int&, char**, const shell::CXeCommandLineInfo&,
                      std::u16string_view consoleUsage) {
    return SayNoWindow(consoleUsage);
}

int OpenVermutaWindow(int&, char**, std::u16string_view consoleUsage) {
    return SayNoWindow(consoleUsage);
}

}  // namespace programs
