// salvane [--desktop] [PROJECT.mdpj]: the recovery tool's window; given a project it
// recovers it by itself (with --desktop, a copy of it on the desktop).
// salvane --console [--desktop] PROJECT.mdpj: the same without a window, logging to the
// standard output. Exit status 0 on success (or once the window closed), 1 on failure,
// 2 for a usage or start-up error.
#include "programs/SalvaneConsole.h"
#include "programs/WindowsStartup.h"
#include "shell/CommandLineInfo.h"
#include "shell/ConsoleMode.h"
#include "shell/Startup.h"

namespace {

constexpr char16_t kConsoleUsage[] = u"salvane --console [--desktop] PROJECT.mdpj";

int RunConsole(int argc, char** argv) {
    const shell::ConsoleArguments arguments = shell::ParseConsoleArguments(argc, argv, true);
    if (!arguments.valid) {
        shell::WriteConsoleError(u"usage: " + std::u16string(kConsoleUsage));
        return shell::kExitUsage;
    }
    if (!shell::StartConsoleRun(shell::kSalvaneLibraryName)) {
        return shell::kExitUsage;
    }
    programs::SalvaneConsole console;
    return console.Run(arguments.path, arguments.desktop);
}

}  // namespace

int main(int argc, char** argv) {
    shell::CXeCommandLineInfo commandLine;
    shell::ParseCommandLine(argc, argv, commandLine);
    if (commandLine.help) {
        shell::WriteConsoleLogLine(u"", u"usage: salvane [--desktop] [PROJECT.mdpj]");
        shell::WriteConsoleLogLine(u"", u"       " + std::u16string(kConsoleUsage));
        return shell::kExitSucceeded;
    }
    if (commandLine.console) {
        return RunConsole(argc, argv);
    }
    return programs::StartWindows(argc, argv, kConsoleUsage, [&] {
        return programs::RunSalvaneWindows(commandLine, shell::GetProgramFolder());
    });
}
