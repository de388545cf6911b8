// The start of the programs with their windows: Qt's application object, then the
// language library with its version check (a message box with the fixed English text
// when it fails), the initial message, then the main window until it closes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/CommandLine.h"

namespace programs {

// Why no window can be shown, when there is no display to show it on; nothing when
// there may be one (Qt then tries it, or its platform was chosen explicitly).
std::optional<std::u16string> MissingDisplay();

// Creates Qt's application object and calls `gui`, whose result it returns. Without
// a display, or when Qt cannot use it, it says so on the standard error stream, names
// the console mode (`consoleUsage`) and returns 2, where Qt itself would abort.
int StartGui(int& argc, char** argv, std::u16string_view consoleUsage,
             const std::function<int()>& gui);

// Each shows the program's windows and returns the process's exit status: 0 once the
// main window closed, 2 when start-up failed. programFolder: the running program's folder
// with its trailing '/'.
int RunSalvaneGui(const shell::SalvaneCommandLine& commandLine,
                  const std::u16string& programFolder);
// `project`: the project the converter's path field starts with (empty: none).
int RunVermutaGui(const std::u16string& programFolder, const std::u16string& project);

}  // namespace programs
