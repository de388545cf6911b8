// salvane [--desktop] [PROJECT.mdpj]: the recovery tool's window; given a project it
// recovers it by itself (with --desktop, a copy of it on the desktop).
// salvane --console [--desktop] PROJECT.mdpj: the same without a window, logging to the
// standard output. Exit status 0 on success (or once the window closed), 1 on failure,
// 2 for a usage or start-up error.
// salvane --check PROJECT.mdpj: what a recovery would do, changing nothing; exit status
// 0 nothing to do, 3 work to do, 1 a recovery would fail, 2 usage or start-up error.
#include <optional>
#include <string>
#include <vector>

#include "platform/environment.h"

#include "programs/ConsoleRun.h"
#include "programs/Usage.h"
#include "programs/WindowEntry.h"
#include "session/RecoverySession.h"
#include "shell/CommandLine.h"
#include "shell/ConsoleMode.h"
#include "shell/Startup.h"

namespace {

constexpr programs::ProgramUsage kUsage{
    u"salvane",
    u"Recovers a Quorvel project after Quorvel stopped in the middle of its work.",
    u"salvane [--desktop] [PROJECT.mdpj]",
    u"salvane --console [--desktop] PROJECT.mdpj",
    u"  --desktop   recover a copy of the project on the desktop instead\n",
    shell::kSalvaneLibraryName};

int RunConsole(const std::vector<std::u16string>& commandLineArguments) {
    const shell::ConsoleArguments arguments =
        shell::ParseConsoleArguments(commandLineArguments, true);
    if (!arguments.valid) {
        return programs::ReportUsageError(kUsage);
    }
    if (!shell::StartConsoleRun(shell::kSalvaneLibraryName)) {
        return shell::kExitUsage;
    }
    // A stop request (Ctrl+C) ends the run where it can stop safely, not in the middle.
    platform::CatchStopSignals();
    programs::ConsoleRun console(u"",
                                 arguments.progress.value_or(platform::StandardErrorIsTerminal()));
    session::RecoverySession session(console);
    return arguments.check ? console.Finish(session.Check(arguments.path))
                           : console.Finish(session.AutoStart(arguments.path, arguments.desktop));
}

}  // namespace

int main(int argc, char** argv) {
    shell::SalvaneCommandLine commandLine;
    const std::vector<std::u16string> arguments = platform::GetProgramArguments(argc, argv);
    shell::ParseCommandLine(arguments, commandLine);
    if (const std::optional<int> status = programs::AnswerHelpOrVersion(commandLine, kUsage)) {
        return *status;
    }
    if (commandLine.console || commandLine.check) {
        return RunConsole(arguments);
    }
    return programs::OpenSalvaneWindow(argc, argv, commandLine, kUsage.consoleLine);
}
