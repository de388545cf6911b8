// Runs a built program as a user would, and collects what it printed and its exit status.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct ProgramOutcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs <bin>/program (a ".exe" on Windows) with the arguments in `folder`, with the
// environment changes ("NAME=value" sets a variable, "NAME" removes it), LANG and LC_ALL
// set to C and LC_MESSAGES removed unless the changes say otherwise. Its output goes
// through files in `folder`, which are removed afterwards; the standard error stream goes
// to `errorTo` instead when one is given (a terminal's device), and `err` stays empty.
ProgramOutcome RunProgram(const std::filesystem::path& folder, const std::string& program,
                          const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment = {},
                          const std::filesystem::path& errorTo = {});
