/*
 * Starts a built program from the test programs' folder as a child process in a given folder.
 * Locale defaults are merged into the environment changes, and the child's output and error
 * streams go to files in that folder. The runner then waits up to two minutes, reads the files
 * into a ProgramOutcome and removes them, retrying while the system still holds them.
 */
#include "support/program_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

#include "platform/files.h"
#include "platform/native_text.h"
#include "platform/process.h"
#include "support/child_wait.h"
#include "support/message_fixture.h"
#include "support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

std::string NameOf(const std::string& change) {
    return change.substr(0, change.find('='));
}

// The C locale unless the changes name the variable themselves.
std::vector<std::u16string> EnvironmentChanges(const std::vector<std::string>& changes) {
    std::vector<std::string> all;
    // For example, changes {"LANG=de_DE.UTF-8"} give LC_ALL=C, LC_MESSAGES (a removal) and then
    // LANG=de_DE.UTF-8. A fallback is dropped when any change names the same variable, whether it
    // sets or removes it.
    for (const std::string fallback : {"LANG=C", "LC_ALL=C", "LC_MESSAGES"}) {
        const bool overridden = std::any_of(changes.begin(), changes.end(), [&](const auto& c) {
            return NameOf(c) == NameOf(fallback);
        });
        if (!overridden) {
            all.push_back(fallback);
        }
    }
    all.insert(all.end(), changes.begin(), changes.end());
    std::vector<std::u16string> wide;
    for (const std::string& change : all) {
        wide.push_back(platform::FromNative(change));
    }
    return wide;
}

// Under Wine a child's files may still be held for a moment after the child is seen to
// end, so a removal that meets a held file is tried again shortly.
void RemoveOutputFile(const std::filesystem::path& file) {
    // remove reports no error for a file that is already gone, so only a real failure is retried:
    // 50 attempts 20 ms apart, about one second in all.
    for (int attempt = 1;; ++attempt) {
        std::error_code error;
        std::filesystem::remove(file, error);
        if (!error) {
            return;
        }
        if (attempt == 50) {
            ADD_FAILURE() << "cannot remove " << file << ": " << error.message();
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
}

}  // namespace

ProgramOutcome RunProgram(const std::filesystem::path& folder, const std::string& program,
                          const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment,
                          const std::filesystem::path& errorTo) {
#ifdef _WIN32
    constexpr char16_t kSuffix[] = u".exe";
#else
    constexpr char16_t kSuffix[] = u"";
#endif
    const std::u16string path = TestBinFolder() + u"/" + platform::FromNative(program) + kSuffix;
    std::vector<std::u16string> vector = {path};
    for (const std::string& argument : arguments) {
        vector.push_back(platform::FromNative(argument));
    }
    const std::filesystem::path out = folder / ".program-out";
    const std::filesystem::path err = errorTo.empty() ? folder / ".program-err" : errorTo;
    ProgramOutcome outcome;
    const auto child = platform::StartProcess(path, vector, EnvironmentChanges(environment),
                                              {ToU16(folder), ToU16(out), ToU16(err)});
    // A child that cannot be started leaves the status at -1 and both streams empty.
    if (!child) {
        ADD_FAILURE() << "cannot start " << program << ": error " << platform::LastError();
        return outcome;
    }
    const platform::ChildStatus status = WaitForChild(*child, 120s);
    if (status.state == platform::ChildState::Exited) {
        outcome.status = status.code;
    } else {
        // The status stays -1, but whatever the child wrote is still read.
        ADD_FAILURE() << program << " did not end by itself";
    }
    outcome.out = ReadBytes(out);
    RemoveOutputFile(out);
    // A given errorTo is a device the test owns, so it is neither read nor removed.
    if (errorTo.empty()) {
        outcome.err = ReadBytes(err);
        RemoveOutputFile(err);
    }
    return outcome;
}
