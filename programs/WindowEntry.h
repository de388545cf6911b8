// How each program opens its window when it is started without --console or --check.
// A build without windows says so and names the console mode instead.
#pragma once

#include <string_view>

#include "shell/CommandLine.h"

namespace programs {

// Each returns the process's exit status: 0 once the main window closed, 2 when no window
// could be shown.
int OpenSalvaneWindow(int& argc, char** argv, const shell::SalvaneCommandLine& commandLine,
                      std::u16string_view consoleUsage);
// The converter's path field starts with `project` (empty: none).
int OpenVermutaWindow(int& argc, char** argv, const std::u16string& project,
                      std::u16string_view consoleUsage);

}  // namespace programs
