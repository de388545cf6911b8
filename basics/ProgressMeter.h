// The run's side of its progress: the work it plans, how much of it is done and the step
// it is at, each change told to its observer. What is done never goes back and never
// passes the plan, and a finished run has done exactly what it planned.
#pragma once

#include <cstdint>

#include "basics/Run.h"

namespace basics {

// The units in which a change of one entry (a rename, a deletion, a small file written)
// weighs against bytes copied: about what the disk does for it.
inline constexpr std::uint64_t kEntryWeight = 4096;

class ProgressMeter {
  public:
    explicit ProgressMeter(RunObserver& observer) : observer_(observer) {}

    // Plans `total` units of work, none of them done.
    void Plan(std::uint64_t total);
    // The run enters step `message`, `number` of `count`.
    void Step(unsigned message, std::uint64_t number = 0, std::uint64_t count = 0);
    // What is done reaches `done`; less than is done already changes nothing.
    void AdvanceTo(std::uint64_t done);
    void Advance(std::uint64_t units) { AdvanceTo(progress_.done + units); }
    // Everything planned is done.
    void Finish() { AdvanceTo(progress_.total); }

    std::uint64_t Done() const { return progress_.done; }
    // Throws StopRequest when the run's observer asks it to stop.
    void StopIfAsked() { basics::StopIfAsked(observer_); }

  private:
    RunObserver& observer_;
    Progress progress_;
};

// The part of a plan that one piece of work covers: units [from, to). A walk whose size is
// not known before it ends gives each of a folder's n entries an equal part of its own.
struct WorkSpan {
    std::uint64_t from = 0;
    std::uint64_t to = 0;

    // The part of entry `index` of `count`.
    WorkSpan Part(std::uint64_t index, std::uint64_t count) const;
};

// The span of the plan that a piece of work covers, with the meter it moves: what a walk
// or a replay is given so that it can tell how far it is. Without a meter it tells nothing.
struct ProgressShare {
    ProgressMeter* meter = nullptr;
    WorkSpan span;

    // The share of entry `index` of `count`.
    ProgressShare Part(std::uint64_t index, std::uint64_t count) const {
        return {meter, span.Part(index, count)};
    }
    // The work has come to entry `index` of `count`.
    void Reach(std::uint64_t index, std::uint64_t count) const {
        if (meter != nullptr) {
            meter->AdvanceTo(span.Part(index, count).from);
        }
    }
    void StopIfAsked() const {
        if (meter != nullptr) {
            meter->StopIfAsked();
        }
    }
    void Complete() const {
        if (meter != nullptr) {
            meter->AdvanceTo(span.to);
        }
    }
};

}  // namespace basics
