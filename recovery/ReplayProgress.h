// The progress mark of a journal replay, so that a replay that was killed or cut by a
// power loss goes on where it stopped instead of undoing again what it undid: undoing a
// record a second time can corrupt, once an older record has put back an earlier state.
//
// P/.rcv/Salvane.replay, beside the journals, names the journal under way (its file name,
// size and stored CRC) and where the records still to undo end. It is made before the
// first record is undone, moved after each one once that one's changes are flushed,
// flushed itself each time, and removed only after the journal is deleted. It keeps two
// slots and writes them in turn, so that a write that fails or is cut short leaves the
// one before it readable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "storage/File.h"
#include "storage/FileSystem.h"

namespace recovery {

// What tells one journal from another: the mark is only used for the journal it names.
struct JournalIdentity {
    std::u16string name;  // the file name in P/.rcv
    std::uint64_t size = 0;
    std::uint16_t storedCRC = 0;
    bool operator==(const JournalIdentity&) const = default;
};

struct ReplayMark {
    JournalIdentity journal;
    std::uint64_t end = 0;  // the records still to undo end here
    // Whether the record that ends at `end` may have been undone already: so it is when
    // the run stopped between its undo and the mark's move, but not when a reported
    // failure stopped the run at that record.
    bool lastMayBeUndone = true;
    std::uint32_t sequence = 0;  // how often the mark was written
};

// P/.rcv/Salvane.replay.
std::u16string ReplayMarkPath(const std::u16string& project);

// The mark, if there is one; a mark that cannot be read or does not hold together is a
// problem, with the message (251 or 250) to log.
struct ReplayMarkProblem {
    unsigned message = 0;
};
std::variant<std::monostate, ReplayMark, ReplayMarkProblem> ReadReplayMark(
    storage::FileSystem& files, const std::u16string& project);

// The mark of one replay, held open while the replay goes on.
class ReplayProgress {
  public:
    explicit ReplayProgress(storage::FileSystem& files) : files_(files), file_(files) {}

    // Starts a mark for `journal` at `end`, in place of any mark there was, flushed with
    // the journal folder; or, given the mark of an interrupted replay of the same journal,
    // goes on with it.
    bool Begin(const std::u16string& project, const JournalIdentity& journal, std::uint64_t end,
               const std::optional<ReplayMark>& resumed);
    // Moves the mark to `end` and flushes it.
    bool Advance(std::uint64_t end);
    // After a reported failure at the record that ends at the mark: removes the mark when
    // no record of the journal has been undone (by this run or an earlier one), else notes
    // whether that record was undone. Only tries: the failure is reported already.
    void Stop(bool nothingUndone, bool lastUndone);

  private:
    // Where the slot of the mark's present sequence number stands.
    std::uint64_t SlotAt() const;
    bool WriteSlot();

    storage::FileSystem& files_;
    storage::File file_;
    std::u16string project_;
    ReplayMark mark_;
    std::uint64_t slotsAt_ = 0;
};

// Deletes the mark, when there is one, and flushes the journal folder; `removed` learns
// whether there was one.
bool RemoveReplayMark(storage::FileSystem& files, const std::u16string& project,
                      bool* removed = nullptr);

}  // namespace recovery
