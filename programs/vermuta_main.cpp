// vermuta [PROJECT.mdpj]: the converter's window, where the user chooses a project (the
// one given fills the path field) and converts it with the convert button.
// vermuta --console PROJECT.mdpj: converts the project as the convert button does,
// logging to the standard output. Exit status 0 on success (or once the window closed),
// 1 on failure, 2 for a usage or start-up error.
// vermuta --check PROJECT.mdpj: what a conversion would do, changing nothing; exit status
// 0 nothing to do, 3 work to do, 1 a conversion would fail, 2 usage or start-up error.
#include <optional>
#include <string>
#include <vector>

#include "platform/environment.h"

#include "programs/ConsoleRun.h"
#include "programs/Usage.h"
#include "programs/WindowEntry.h"
#include "session/ConversionSession.h"
#include "shell/CommandLine.h"
#include "shell/ConsoleMode.h"
#include "shell/Startup.h"

namespace {

constexpr programs::ProgramUsage kUsage{
    u"vermuta",
    u"Converts a Quorvel project of store version 4 to version 5 in place.",
    u"vermuta [PROJECT.mdpj]",
    u"vermuta --console PROJECT.mdpj",
    u"",
    shell::kVermutaLibraryName};

int RunConsole(const std::vector<std::u16string>& commandLineArguments) {
    const shell::ConsoleArguments arguments =
        shell::ParseConsoleArguments(commandLineArguments, false);
    if (!arguments.valid) {
        return programs::ReportUsageError(kUsage);
    }
    if (!shell::StartConsoleRun(shell::kVermutaLibraryName)) {
        return shell::kExitUsage;
    }
    // Each line carries the prefix "> " that the window's log shows.
    // A stop request (Ctrl+C) ends the run where it can stop safely, not in the middle.
    platform::CatchStopSignals();
    programs::ConsoleRun console(u"> ",
                                 arguments.progress.value_or(platform::StandardErrorIsTerminal()));
    session::ConversionSession session(console);
    return arguments.check ? console.Finish(session.Check(arguments.path))
                           : console.Finish(session.Convert(arguments.path));
}

}  // namespace

int main(int argc, char** argv) {
    shell::CommandLine commandLine;
    const std::vector<std::u16string> arguments = platform::GetProgramArguments(argc, argv);
    shell::ParseCommandLine(arguments, commandLine);
    if (const std::optional<int> status = programs::AnswerHelpOrVersion(commandLine, kUsage)) {
        return *status;
    }
    if (commandLine.console || commandLine.check) {
        return RunConsole(arguments);
    }
    return programs::OpenVermutaWindow(argc, argv, commandLine.fileName, kUsage.consoleLine);
}
