#include "support/program_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/native_text.h"
#include "support/message_fixture.h"
#include "support/temp_folder.h"

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

ProgramOutcome RunProgram(const std::filesystem::path& folder, const std::string& program,
                          const std::string& arguments, const std::vector<std::string>& environment,
                          const std::string& wrapper) {
    std::string command =
        "cd " + ShellQuoted(folder.string()) + " && env -u LC_MESSAGES LANG=C LC_ALL=C";
    for (const std::string& change : environment) {
        command += " " + ShellQuoted(change);
    }
    const std::string path = platform::ToUtf8(TestBinFolder()) + "/" + program;
    command += " " + wrapper + " " + ShellQuoted(path) + " " + arguments +
               " >.program-out 2>.program-err; echo $? >.program-status";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    ProgramOutcome outcome;
    outcome.status = std::stoi(ReadBytes(folder / ".program-status"));
    outcome.out = ReadBytes(folder / ".program-out");
    outcome.err = ReadBytes(folder / ".program-err");
    for (const char* file : {".program-status", ".program-out", ".program-err"}) {
        std::filesystem::remove(folder / file);
    }
    return outcome;
}
