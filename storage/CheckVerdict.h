// What a check of a project found: the answer of `--check`, which changes nothing.
#pragma once

namespace storage {

enum class CheckVerdict {
    NothingToDo,  // a run would find nothing to change
    WorkToDo,     // a run would change the project, and nothing was found that stops it
    WouldFail,    // a run would stop; the log says why, as the run would
};

}  // namespace storage
