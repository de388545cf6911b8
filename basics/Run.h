// What every run shares: the recovery of a project and its conversion are each written
// once and watched from outside, by whoever started them.
//
// A run is given a RunObserver by reference and tells it each line of its log as it goes:
// the console prints them, a window's worker sends them to the window, a check turns them
// into its own account. Nothing derives from a run.
//
// How a run is stopped: its observer answers StopRequested(), which the run asks at the
// points where it can stop safely; there it throws StopRequest, caught where a failure is.
//
// How a run fails: a step that cannot go on throws basics::Failure (Failure.h) with the
// message that tells why and the paths concerned; the converter's failures also carry the
// site ("Error:VermutaDlg(<line>)") that its reports have always named. The run catches it
// once, at its top: the conversion first logs it and then undoes every change, the
// recovery logs it. What the log shows:
// - the recovery: the message's text on one line, then each path on a line of its own;
// - the converter: its report, "Error:VermutaDlg(<line>)", the message's text and the
//   paths, joined by line breaks into one line of at most 999 characters.
// The run then ends with the failure in its RunResult; a failure of the journal replay
// also names the file that the recovery's error box shows. Anything else that leaves a run
// (a text the language library lacks, no memory) is a fault of the program, not a failure
// of the run: the conversion still undoes its changes first, and the session catches it
// and shows its text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "basics/Failure.h"
#include "basics/FormatString.h"

namespace basics {

// One line of a run's log: the text of a message (its number given), or a text such as a
// path (number 0). A view that lives as long as the call it is passed to.
struct LogLine {
    unsigned message = 0;
    std::u16string_view text;
};

// One change a run makes to the project, named by the message a check shows for it
// ("Backup %s would be deleted.") and its arguments: only a check needs the text, so only
// an observer that shows it makes it. A view that lives as long as the call.
struct Change {
    unsigned message = 0;
    std::span<const FormatArg> args;
};

// How far a run is: `done` of `total` units of work, each part of the work weighed by the
// bytes or entries it touches, so that the share done moves evenly; and the step the run
// is at: the text of message `step` with `number` and `count` ("Table %u of %u"), or no
// step (0). Progress is never part of the log.
struct Progress {
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    unsigned step = 0;
    std::uint64_t number = 0;
    std::uint64_t count = 0;
};

// The text of the step `progress` names ("Table 3 of 200"); empty without a step, or when
// the library lacks its text (a run is never stopped for a text it only shows).
std::u16string StepText(const Progress& progress);

// Whoever watches a run. The run calls it on the thread it works on.
class RunObserver {
  public:
    virtual ~RunObserver() = default;

    // A line of the run's log.
    virtual void Log(const LogLine& line) = 0;
    // A change the run has made, in the order it makes them; a check lists them.
    virtual void Changed(const Change& change) { (void)change; }
    // The run moved on: more of its work is done, or it entered a step. Called often (for
    // each record); an observer that shows it keeps its own pace.
    virtual void Progressed(const Progress& progress) { (void)progress; }
    // Whether the run should stop; asked at each point where it can stop safely. May be
    // answered from another thread's request (an atomic flag, a signal).
    virtual bool StopRequested() { return false; }
};

// What a run throws at a safe point once its observer asked it to stop. The run catches it
// at its top: the conversion undoes what it did, the recovery leaves its mark for the next
// run; either logs that it stopped and ends cancelled.
struct StopRequest {};

// Throws StopRequest when the observer asks the run to stop.
void StopIfAsked(RunObserver& observer);

// Logs the text of message `number`; a text the library lacks gives an empty line.
void LogMessage(RunObserver& observer, unsigned number);
// Logs a text as it stands (a path, a text made from a message).
void LogText(RunObserver& observer, std::u16string_view text, unsigned message = 0);

// Tells the observer of a change made.
template <typename... Args>
void NoteChange(RunObserver& observer, unsigned message, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    observer.Changed(Change{message, list});
}

// How a run ended.
struct RunResult {
    std::optional<Failure> failure;  // nothing: the run succeeded, or was stopped
    bool cancelled = false;          // it stopped because its observer asked it to
    bool Succeeded() const { return !failure.has_value() && !cancelled; }
};

// What a check found: the answer of `--check`, which changes nothing.
enum class CheckVerdict {
    NothingToDo,  // a run would find nothing to change
    WorkToDo,     // a run would change the project, and nothing was found that stops it
    WouldFail,    // a run would stop; the log says why, as the run would
    Cancelled,    // the check was asked to stop before it knew
};

}  // namespace basics
