// Runs a built program as a user would, through the shell, and collects what it printed
// and its exit status.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct ProgramOutcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs <bin>/program with the arguments (shell words, quote them with ShellQuoted) in
// `folder`, with the environment changes NAME=value, and LANG, LC_ALL and LC_MESSAGES
// set to C unless the changes say otherwise. A wrapper (shell words, such as
// "flock -x FILE") runs the program as its child. Output files are written into `folder`.
ProgramOutcome RunProgram(const std::filesystem::path& folder, const std::string& program,
                          const std::string& arguments,
                          const std::vector<std::string>& environment = {},
                          const std::string& wrapper = {});

// The text as one shell word.
std::string ShellQuoted(const std::string& text);
