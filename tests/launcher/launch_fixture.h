// Fixtures of the launcher's tests: a temporary folder holding copies of Launchory and of
// the Quorvel stand-in, runs of a program with a bounded wait, and what the stand-in
// recorded about its start.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"

namespace launch_test {

namespace fs = std::filesystem;

// No run in these tests may take longer; a program still running then has hung.
inline constexpr std::chrono::milliseconds kRunLimit = std::chrono::seconds(20);

struct RunResult {
    bool ended = false;  // false: still running at the limit, and ended by the test
    platform::ChildStatus status;
};

// Starts `program` with `arguments` after its own name and waits for its end; one still
// running after `limit` is ended.
RunResult RunToEnd(const fs::path& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environmentChanges,
                   std::chrono::milliseconds limit = kRunLimit);

// Waits for the end of a started child; one still running after `limit` is ended.
RunResult WaitForEnd(platform::ProcessId child, std::chrono::milliseconds limit = kRunLimit);

// Whether a process runs (a zombie does not), from /proc.
bool IsRunning(int processId);

// Whether the display named by DISPLAY can be opened.
bool DisplayAvailable();

// Reads a whole file; empty when it is missing.
std::string ReadText(const fs::path& path);

class LaunchFolder {
  public:
    // Makes a new temporary folder; `name` is its last component.
    explicit LaunchFolder(const std::string& name = "launch");
    // Ends the stand-in if it still runs, then removes the folder.
    ~LaunchFolder();
    LaunchFolder(const LaunchFolder&) = delete;
    LaunchFolder& operator=(const LaunchFolder&) = delete;

    const fs::path& Path() const { return path_; }
    // Copies Launchory into the folder under `fileName` and returns its path.
    fs::path AddLaunchory(const std::string& fileName = "launchory") const;
    // Copies the stand-in into the folder as Quorvel.exe, to behave as `mode` says.
    fs::path AddStandIn(const std::string& mode) const;
    // The stand-in's process id once it has recorded its start (waits up to 5 s).
    std::optional<int> StandInProcess() const;
    // The argument vector the stand-in was started with.
    std::vector<std::string> StandInArguments() const;
    // Whether the stand-in of this folder still runs.
    bool StandInRunning() const;
    // Ends the stand-in; false when it did not run.
    bool EndStandIn() const;

  private:
    fs::path root_;
    fs::path path_;
};

}  // namespace launch_test
