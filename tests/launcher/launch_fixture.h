// Fixtures of the launcher's tests: a temporary folder holding copies of Launchory and of
// the Quorvel stand-in (or a stand-in for wine), runs of a program with a bounded wait,
// and what the stand-in recorded about its start.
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
// The same, with the program's standard error going to the file `errorFile`.
RunResult RunToEnd(const fs::path& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environmentChanges, const fs::path& errorFile);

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
    // Copies the stand-in into the folder as `fileName`, to behave as `mode` says; the
    // stand-in's records below are of this copy.
    fs::path AddStandIn(const std::string& mode, const std::string& fileName = "Quorvel.exe");
    // A Quorvel.exe for Windows: a file that begins as a Windows program does. It cannot
    // run here, but through the stand-in for wine.
    fs::path AddWindowsProgram() const;
    // A stand-in for wine: a script named wine that records its arguments (wine-args.txt,
    // each ended by a zero byte) and runs the stand-in in its place, with the same process
    // and arguments, to behave as `mode` says. Returns the script's path.
    fs::path AddFakeWine(const std::string& mode);
    // The arguments the stand-in for wine was given after its own name.
    std::vector<std::string> WineArguments() const;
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
    std::string standInName_ = "Quorvel.exe";
};

}  // namespace launch_test
