#include "launch_fixture.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

#include "platform/native_text.h"

namespace launch_test {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);
constexpr auto kStartLimit = std::chrono::seconds(5);

std::u16string Wide(const std::string& text) {
    return platform::FromNative(text);
}

// create_directory returns false when the name already exists, so a clash with an earlier folder
// only draws another random number; a failure of any other kind leaves the loop by the exception
// std::filesystem throws.
fs::path UniqueTemporaryFolder() {
    std::random_device random;
    for (;;) {
        const fs::path candidate =
            fs::temp_directory_path() / ("launchory-test-" + std::to_string(random()));
        if (fs::create_directory(candidate)) {
            return candidate;
        }
    }
}

void CopyProgram(const fs::path& from, const fs::path& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    // These permissions replace whatever the copy carried: owner read, write and execute, and
    // group read and execute.
    fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// Reads a file of arguments, each ended by a zero byte.
std::vector<std::string> ReadArguments(const fs::path& path) {
    std::vector<std::string> arguments;
    const std::string text = ReadText(path);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\0', at);
        arguments.push_back(text.substr(at, end - at));
        // A missing final zero byte still yields the last argument, since npos ends the loop.
        // Example: "a\0b" gives "a" and "b", and "a\0\0" gives "a" and "".
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return arguments;
}

RunResult RunToEnd(const fs::path& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environmentChanges,
                   std::chrono::milliseconds limit, const platform::ChildSetup& setup) {
    // The program's own path becomes the first element of the argument vector, so the child sees
    // it as its own name, ahead of `arguments`.
    std::vector<std::u16string> vector = {Wide(program.string())};
    for (const std::string& argument : arguments) {
        vector.push_back(Wide(argument));
    }
    std::vector<std::u16string> changes;
    for (const std::string& change : environmentChanges) {
        changes.push_back(Wide(change));
    }
    const auto child = platform::StartProcess(vector.front(), vector, changes, setup);
    // A start that fails yields a default RunResult, which reads as not ended.
    return child ? WaitForEnd(*child, limit) : RunResult{};
}

}  // namespace

RunResult RunToEnd(const fs::path& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environmentChanges,
                   std::chrono::milliseconds limit) {
    return RunToEnd(program, arguments, environmentChanges, limit, {});
}

RunResult RunToEnd(const fs::path& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environmentChanges, const fs::path& errorFile) {
    platform::ChildSetup setup;
    setup.errorFile = Wide(errorFile.string());
    return RunToEnd(program, arguments, environmentChanges, kRunLimit, setup);
}

RunResult WaitForEnd(platform::ProcessId child, std::chrono::milliseconds limit) {
    RunResult result;
    // A zero limit skips the loop, so the child is ended without being polled once.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        result.status = platform::PollChild(child);
        if (result.status.state != platform::ChildState::Running) {
            // A failed poll returns at once with `ended` false and does not end the child. Only
            // Exited and Killed count as ended.
            result.ended = result.status.state != platform::ChildState::Failed;
            return result;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    // Reached only at the deadline. `status` still holds the last Running poll.
    platform::EndProcess(child);
    return result;
}

bool IsRunning(int processId) {
    std::ifstream stat("/proc/" + std::to_string(processId) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return false;
    }
    // The state follows the parenthesised command name.
    const std::size_t close = line.rfind(')');
    // rfind is used because the command name may itself contain ')'. Example: "42 (a) b) S 1" has
    // its last ')' at index 8, so the state is at index 10, 'S'. 'Z' and 'X' are processes that
    // have already ended.
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z' &&
           line[close + 2] != 'X';
}

bool DisplayAvailable() {
    // Kept open for the whole test run: an X server resets when its last client leaves,
    // and refuses connections while it does, which would make later tests fail at random.
    // A server that is resetting just now (after the previous test program left) is
    // given a moment.
    static xcb_connection_t* const connection = [] {
        // The static initialiser runs once, so the result of the first call, retries included,
        // holds for the whole run. Up to 19 reconnects 100 ms apart are tried, about 1.9 s, and
        // only while DISPLAY is set.
        xcb_connection_t* opened = xcb_connect(nullptr, nullptr);
        for (int attempt = 1; xcb_connection_has_error(opened) != 0 && attempt < 20 &&
                              std::getenv("DISPLAY") != nullptr;
             ++attempt) {
            xcb_disconnect(opened);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            opened = xcb_connect(nullptr, nullptr);
        }
        return opened;
    }();
    return xcb_connection_has_error(connection) == 0;
}

std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened leaves the stream failed, so the range is empty and so is the
    // result.
    return std::string(std::istreambuf_iterator<char>(file), {});
}

LaunchFolder::LaunchFolder(const std::string& name)
    : root_(UniqueTemporaryFolder()), path_(root_ / name) {
    fs::create_directories(path_);
}

LaunchFolder::~LaunchFolder() {
    EndStandIn();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

fs::path LaunchFolder::AddLaunchory(const std::string& fileName) const {
    CopyProgram(QUORVEL_LAUNCHORY, path_ / fileName);
    return path_ / fileName;
}

fs::path LaunchFolder::AddStandIn(const std::string& mode, const std::string& fileName) {
    standInName_ = fileName;
    CopyProgram(QUORVEL_STANDIN, path_ / fileName);
    std::ofstream(path_ / "mode.txt") << mode;
    return path_ / fileName;
}

fs::path LaunchFolder::AddWindowsProgram() const {
    const fs::path program = path_ / "Quorvel.exe";
    // The DOS header's signature and a few bytes of the header that follows it.
    std::ofstream(program, std::ios::binary) << std::string("MZ\x90\0\x03\0\0\0", 8);
    fs::permissions(program, fs::perms::owner_all);
    return program;
}

fs::path LaunchFolder::AddFakeWine(const std::string& mode) {
    // The copy is named quorvel_standin rather than Quorvel.exe, so it does not clash with the
    // file that AddWindowsProgram writes.
    AddStandIn(mode, "quorvel_standin");
    const fs::path wine = path_ / "wine";
    std::ofstream(wine) << "#!/bin/sh\n"
                           "printf '%s\\0' \"$@\" > \"${0%/*}/wine-args.txt\"\n"
                           "exec \"${0%/*}/quorvel_standin\" \"$@\"\n";
    fs::permissions(wine, fs::perms::owner_all);
    return wine;
}

std::vector<std::string> LaunchFolder::WineArguments() const {
    return ReadArguments(path_ / "wine-args.txt");
}

std::optional<int> LaunchFolder::StandInProcess() const {
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    do {
        const std::string text = ReadText(path_ / "pid.txt");
        if (!text.empty()) {
            return std::stoi(text);
        }
        std::this_thread::sleep_for(kPollInterval);
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

std::vector<std::string> LaunchFolder::StandInArguments() const {
    return ReadArguments(path_ / "args.txt");
}

bool LaunchFolder::StandInRunning() const {
    const std::string text = ReadText(path_ / "pid.txt");
    if (text.empty()) {
        return false;
    }
    // The id must still name this stand-in, not a process that reused it.
    std::error_code error;
    // /proc links to the fully resolved path, so the folder is made canonical before comparing. A
    // process that has gone makes read_symlink fail, which yields false.
    const fs::path program = fs::read_symlink("/proc/" + text + "/exe", error);
    return !error && program == fs::canonical(path_) / standInName_ && IsRunning(std::stoi(text));
}

bool LaunchFolder::EndStandIn() const {
    if (!StandInRunning()) {
        return false;
    }
    const int processId = std::stoi(ReadText(path_ / "pid.txt"));
    if (!platform::EndProcess(processId)) {
        return false;
    }
    // Not our child, so its end is seen in /proc only.
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    // Returns true even when the process is still visible after kStartLimit has passed.
    while (IsRunning(processId) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

}  // namespace launch_test
