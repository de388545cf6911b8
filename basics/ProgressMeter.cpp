/*
 * Holds one run's Progress and tells the observer after each change, while WorkSpan::Part divides
 * a span of that plan evenly among a folder's entries.
 */
#include "basics/ProgressMeter.h"

#include <algorithm>

namespace basics {

void ProgressMeter::Plan(std::uint64_t total) {
    progress_ = Progress{0, total, 0, 0, 0};
    observer_.Progressed(progress_);
}

void ProgressMeter::Step(unsigned message, std::uint64_t number, std::uint64_t count) {
    progress_.step = message;
    progress_.number = number;
    progress_.count = count;
    observer_.Progressed(progress_);
}

void ProgressMeter::AdvanceTo(std::uint64_t done) {
    done = std::min(done, progress_.total);
    // Once clamped to the total, a value that is not past what is done already changes nothing and
    // tells the observer nothing.
    if (done <= progress_.done) {
        return;
    }
    progress_.done = done;
    observer_.Progressed(progress_);
}

WorkSpan WorkSpan::Part(std::uint64_t index, std::uint64_t count) const {
    if (count == 0) {
        return {to, to};
    }
    // The span times the index may pass 64 bits: the product is taken in 128.
    const std::uint64_t length = to - from;
    auto at = [&](std::uint64_t i) {
        return from +
               static_cast<std::uint64_t>(static_cast<unsigned __int128>(length) * i / count);
    };
    // Adjacent parts meet and the last one ends at to: [100,200) split 3 ways gives [100,133),
    // [133,166), [166,200).
    return {at(index), at(index + 1)};
}

}  // namespace basics
